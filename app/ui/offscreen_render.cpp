/*
 * Renders a QML component in a window that is never shown and hands back the picture or saves it
 * as PNG. capture pins the shared palette, builds the window and view, gives the event loop time
 * to run and then grabs; render awaits it and writes the result. The pin affects the whole
 * process, so captures in different appearances should not overlap.
 */
#include "app/ui/offscreen_render.h"

#include "app/ui/palette.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>

#include <qcoro/qcorotimer.h>

#include <memory>

namespace {

// Pins the palette to one appearance for as long as it lives.
class AppearancePin {
public:
    // The old override is read before the body replaces it. Restoring it, rather than clearing it,
    // lets pins nest.
    explicit AppearancePin(bool dark) : m_previous(Palette::instance().appearanceOverride()) {
        Palette::instance().setAppearanceOverride(dark);
    }
    ~AppearancePin() { Palette::instance().setAppearanceOverride(m_previous); }
    // A copy would restore the old override a second time, and too early.
    AppearancePin(const AppearancePin&) = delete;
    AppearancePin& operator=(const AppearancePin&) = delete;

private:
    std::optional<bool> m_previous;
};

} // namespace

void OffscreenRender::useSoftwareRendering() {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

QCoro::Task<Result<QImage, RenderError>>
OffscreenRender::capture(QQmlComponent& component, QVariantMap properties, QSize size, bool dark,
                         std::chrono::milliseconds settle) {
    // Lives in the coroutine's frame, so it holds across the sleep and is undone on every return.
    // Declared first, it is released after the view and the window.
    const AppearancePin pin(dark);
    auto window = std::make_unique<QQuickWindow>();
    window->setColor(Palette::instance().canvas());
    window->resize(size);

    // Creating from a component with errors crashes in Qt 6.4 rather than failing.
    if (!component.isReady())
        co_return RenderError::viewFailed;
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    // A root object that is not an item gives null here, and `object` still deletes it.
    auto* view = qobject_cast<QQuickItem*>(object.get());
    if (!view)
        co_return RenderError::viewFailed;
    // Sets the visual parent only; `object` remains the owner.
    view->setParentItem(window->contentItem());
    view->setSize(size);

    co_await QCoro::sleepFor(settle);

    QImage image = window->grabWindow();
    // The view goes before its window, as it would when a shown window closes.
    object.reset();
    if (image.isNull())
        co_return RenderError::noImage;
    co_return image;
}

QCoro::Task<Result<Done, RenderError>> OffscreenRender::render(QQmlComponent& component,
                                                               QVariantMap properties, QSize size,
                                                               bool dark, const QString& file) {
    const Result<QImage, RenderError> captured =
        co_await capture(component, std::move(properties), size, dark);
    if (!captured)
        co_return captured.error();

    // Encoded in memory first, so a failed encoding never touches the target file.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!captured.value().save(&buffer, "PNG"))
        co_return RenderError::encodeFailed;

    QSaveFile out(file);
    // QSaveFile replaces the target only on commit, so a failed or short write leaves an existing
    // file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !out.commit())
        co_return RenderError::writeFailed;
    co_return Done{};
}
