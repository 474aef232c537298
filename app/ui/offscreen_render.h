#pragma once

#include "core/result.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

class QQmlComponent;

enum class RenderError {
    // The view could not be created (a QML error).
    viewFailed,
    // The window produced no picture.
    noImage,
    // The picture could not be encoded as PNG.
    encodeFailed,
    // The file could not be written.
    writeFailed,
};

// Draws views into images without ever showing a window. The scene graph must be able to grab a
// window that is not on screen: the software renderer can (see useSoftwareRendering).
namespace OffscreenRender {

// Chooses the software scene graph for the whole process; call before the first window exists.
void useSoftwareRendering();

// Creates `view` from `component` with `properties`, lays it out at exactly `size` logical pixels
// on the canvas colour in the light or dark appearance, lets it settle for `settle` (layout, first
// timer ticks), and captures it. The component and the map must outlive the await.
[[nodiscard]] QCoro::Task<Result<QImage, RenderError>>
capture(QQmlComponent& component, QVariantMap properties, QSize size, bool dark,
        std::chrono::milliseconds settle = std::chrono::milliseconds(300));

// The same picture written to `file` as PNG, replacing any file there.
[[nodiscard]] QCoro::Task<Result<Done, RenderError>> render(QQmlComponent& component,
                                                            QVariantMap properties, QSize size,
                                                            bool dark, const QString& file);

} // namespace OffscreenRender
