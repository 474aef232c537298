/*
 * Builds fonts sized in pixels, not points, so font DPI does not rescale them.
 */
#include "app/ui/typeface.h"

QFont Typeface::font(int pixelSize, QFont::Weight weight, const QString& family) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}
