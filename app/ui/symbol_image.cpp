/*
 * Draws an icon file as a one-colour square in Qt Quick. Changing the name, colour or size drops
 * the cached picture, signals the change and requests a repaint; paint then rebuilds the cache
 * from the file.
 */
#include "app/ui/symbol_image.h"

#include "app/ui/symbols.h"

#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>

SymbolImage::SymbolImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setImplicitSize(m_size, m_size);
    setAntialiasing(true);
}

void SymbolImage::setName(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    m_file = Symbols::iconFile(name);
    // paint compares only pixel sizes, so without this the old icon would stay.
    m_cache = {};
    Q_EMIT nameChanged();
    update();
}

void SymbolImage::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    m_cache = {};
    Q_EMIT colorChanged();
    update();
}

void SymbolImage::setSize(qreal size) {
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    m_cache = {};
    Q_EMIT sizeChanged();
    update();
}

void SymbolImage::paint(QPainter* painter) {
    if (m_file.isEmpty())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qreal side = std::min(width(), height());
    // Device pixels: a side of 16 at ratio 1.5 gives 24 × 24, drawn at 16 logical pixels once the
    // ratio is set on the image.
    const QSize pixels(qRound(side * ratio), qRound(side * ratio));
    if (pixels.isEmpty())
        return;
    if (m_cache.size() != pixels) {
        QImageReader reader(m_file);
        reader.setScaledSize(pixels);
        QImage icon = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (icon.isNull())
            return;
        // Symbolic icons are drawn in one colour: keep their shape, replace their colour.
        QPainter tint(&icon);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(icon.rect(), m_color);
        tint.end();
        icon.setDevicePixelRatio(ratio);
        m_cache = icon;
    }
    // Centres the square: in a 40 × 16 item it starts at x = 12.
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    painter->drawImage(origin, m_cache);
}
