#include "app/alert/wayland/layer_panel.h"

#include "app/alert/input_guard.h"
#include "app/alert/wayland/wayland_session.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// Enough frames for the clock's roll and the glow's breathing, at a software renderer's cost.
constexpr std::chrono::milliseconds kFrameInterval{50};

// Keys reaching a panel's window when none of its items has the active focus: Qt gives that only
// inside the window it believes focused, which is another (the dashboard, say) or none, since it
// never sees this surface take the keyboard. They go to the view itself, whose own handlers
// decide. Installed before the input guard, which therefore looks at every key first.
class KeysToView final : public QObject {
public:
    KeysToView(QQuickWindow& window, QQuickItem*& view)
        : QObject(&window), m_window(window), m_view(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (watched != &m_window || !key || m_window.activeFocusItem() || !m_view)
            return false;
        QCoreApplication::sendEvent(m_view, event);
        return true;
    }

private:
    QQuickWindow& m_window;
    QQuickItem*& m_view;
};

} // namespace

// A shared-memory buffer of one frame, mapped here and in the compositor.
struct LayerPanel::Buffer {
    LayerPanel* panel = nullptr;
    wl_buffer* buffer = nullptr;
    uchar* pixels = nullptr;
    size_t bytes = 0;
    QSize size;
    bool busy = false;

    static void release(void* data, wl_buffer*) {
        auto* self = static_cast<Buffer*>(data);
        self->busy = false;
        // A frame that found both buffers in use goes out now.
        if (self->panel->m_dirty)
            self->panel->scheduleFrame();
    }
    static constexpr wl_buffer_listener listener{release};

    static std::unique_ptr<Buffer> make(LayerPanel* panel, wl_shm* shm, QSize size) {
        const int stride = size.width() * 4;
        auto made = std::make_unique<Buffer>();
        made->panel = panel;
        made->bytes = static_cast<size_t>(stride) * static_cast<size_t>(size.height());
        const int fd = memfd_create("hourward-alert", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(made->bytes)) < 0) {
            if (fd >= 0)
                close(fd);
            return nullptr;
        }
        void* mapped = mmap(nullptr, made->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        made->pixels = static_cast<uchar*>(mapped);
        made->size = size;
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(made->bytes));
        // ARGB8888 in memory order is Qt's premultiplied ARGB32 on a little-endian machine.
        made->buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride,
                                                 WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        wl_buffer_add_listener(made->buffer, &listener, made.get());
        return made;
    }

    ~Buffer() {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (pixels)
            munmap(pixels, bytes);
    }
};

struct LayerPanel::Listeners {
    static void configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width,
                          uint32_t height) {
        static_cast<LayerPanel*>(data)->configure(serial, width, height);
    }
    static void closed(void* data, zwlr_layer_surface_v1*) {
        Q_EMIT static_cast<LayerPanel*>(data)->closed();
    }
    static constexpr zwlr_layer_surface_v1_listener layer{configure, closed};

    static void done(void* data, wl_callback* callback, uint32_t) {
        wl_callback_destroy(callback);
        auto* panel = static_cast<LayerPanel*>(data);
        panel->m_frameCallback = nullptr;
        panel->framePresented();
    }
    static constexpr wl_callback_listener frame{done};
};

LayerPanel::LayerPanel(WaylandSession& session, uint32_t outputName)
    : m_session(session), m_outputName(outputName),
      m_control(std::make_unique<QQuickRenderControl>()),
      m_window(std::make_unique<QQuickWindow>(m_control.get())) {
    m_window->setTitle(QStringLiteral("Hourward meeting alert"));
    m_window->installEventFilter(new KeysToView(*m_window, m_view));
    connect(m_control.get(), &QQuickRenderControl::renderRequested, this, [this] {
        m_dirty = true;
        scheduleFrame();
    });
    connect(m_control.get(), &QQuickRenderControl::sceneChanged, this, &LayerPanel::sceneChanged);
    m_nextFrame.setSingleShot(true);
    connect(&m_nextFrame, &QTimer::timeout, this, &LayerPanel::drawFrame);
    connect(&session, &WaylandSession::outputScaleChanged, this, [this](uint32_t name) {
        if (name == m_outputName && !m_size.isEmpty())
            layOut();
    });

    m_surface = wl_compositor_create_surface(session.compositor());
    m_layerSurface = zwlr_layer_shell_v1_get_layer_surface(
        session.layerShell(), m_surface, session.output(outputName),
        ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "hourward-alert");
    zwlr_layer_surface_v1_add_listener(m_layerSurface, &Listeners::layer, this);
    // Anchored to all four edges with no size of its own: the whole output.
    zwlr_layer_surface_v1_set_anchor(
        m_layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                            ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(m_layerSurface, 0, 0);
    // Over panels and bars too, whatever space they reserve.
    zwlr_layer_surface_v1_set_exclusive_zone(m_layerSurface, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        m_layerSurface, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    session.route(m_surface, m_window.get());
    // The first commit carries no buffer; the compositor answers with the size.
    wl_surface_commit(m_surface);
    session.flush();
}

LayerPanel::~LayerPanel() {
    // Taking the scene down reports changes to it, and this panel draws no more frames.
    disconnect(m_control.get(), nullptr, this, nullptr);
    m_nextFrame.stop();
    // The view before its window, as when a shown window closes, and both before the members
    // they report to.
    delete m_view;
    m_view = nullptr;
    m_window.reset();
    if (m_session.connected()) {
        m_session.unroute(m_surface);
        if (m_frameCallback)
            wl_callback_destroy(m_frameCallback);
        m_buffers[0].reset();
        m_buffers[1].reset();
        zwlr_layer_surface_v1_destroy(m_layerSurface);
        wl_surface_destroy(m_surface);
        m_session.flush();
    } else {
        // The connection is gone, and its objects with it; only the mappings remain ours.
        for (auto& buffer : m_buffers) {
            if (buffer)
                buffer->buffer = nullptr;
            buffer.reset();
        }
    }
}

void LayerPanel::setView(QQuickItem* view) {
    m_view = view;
    view->setParent(m_window.get());
    view->setParentItem(m_window->contentItem());
    view->setSize(m_size);
    // Focus given to the view goes on to the child within that asked for it, once Qt lets an
    // item of this window hold it.
    view->forceActiveFocus();
}

void LayerPanel::configure(uint32_t serial, uint32_t width, uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(m_layerSurface, serial);
    const QSize size(static_cast<int>(width), static_cast<int>(height));
    if (size.isEmpty())
        return;
    m_size = size;
    layOut();
}

void LayerPanel::layOut() {
    const int scale = std::max(1, m_session.outputScale(m_outputName));
    const QSize pixels = m_size * scale;
    if (!m_buffers[0] || m_buffers[0]->size != pixels) {
        for (auto& buffer : m_buffers)
            buffer = Buffer::make(this, m_session.shm(), pixels);
        m_canvas = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_canvas.setDevicePixelRatio(scale);
        QQuickRenderTarget target = QQuickRenderTarget::fromPaintDevice(&m_canvas);
        target.setDevicePixelRatio(scale);
        m_window->setRenderTarget(target);
    }
    // The window, its root and the view take the output's size, as a panel on a screen does.
    m_window->setGeometry(QRect(QPoint(0, 0), m_size));
    m_window->contentItem()->setSize(m_size);
    if (m_view)
        m_view->setSize(m_size);
    wl_surface_set_buffer_scale(m_surface, scale);
    // A frame's time later: what the view lays out on the next turn of the event loop (the
    // buttons' row, once its width is known) is in it.
    m_sinceFrame.start();
    sceneChanged();
}

void LayerPanel::sceneChanged() {
    m_needsSync = true;
    m_dirty = true;
    scheduleFrame();
}

void LayerPanel::scheduleFrame() {
    if (m_nextFrame.isActive() || m_size.isEmpty())
        return;
    const qint64 since = m_sinceFrame.isValid() ? m_sinceFrame.elapsed() : kFrameInterval.count();
    m_nextFrame.start(
        std::chrono::milliseconds(std::max<qint64>(0, kFrameInterval.count() - since)));
}

LayerPanel::Buffer* LayerPanel::freeBuffer() {
    for (auto& buffer : m_buffers) {
        if (buffer && !buffer->busy)
            return buffer.get();
    }
    return nullptr;
}

void LayerPanel::drawFrame() {
    // Unchanged, still showing the last frame, or no buffer to draw into: the frame callback or a
    // buffer's release asks again.
    if (!m_dirty || m_frameCallback || !m_session.connected() || m_size.isEmpty())
        return;
    Buffer* buffer = freeBuffer();
    if (!buffer || m_canvas.isNull())
        return;
    m_control->polishItems();
    m_control->beginFrame();
    if (m_needsSync)
        m_control->sync();
    m_control->render();
    m_control->endFrame();
    m_needsSync = false;
    m_dirty = false;
    m_sinceFrame.start();

    std::memcpy(buffer->pixels, m_canvas.constBits(),
                std::min(buffer->bytes, static_cast<size_t>(m_canvas.sizeInBytes())));
    buffer->busy = true;
    wl_surface_attach(m_surface, buffer->buffer, 0, 0);
    if (wl_surface_get_version(m_surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
        wl_surface_damage_buffer(m_surface, 0, 0, buffer->size.width(), buffer->size.height());
    else
        wl_surface_damage(m_surface, 0, 0, m_size.width(), m_size.height());
    m_frameCallback = wl_surface_frame(m_surface);
    wl_callback_add_listener(m_frameCallback, &Listeners::frame, this);
    wl_surface_commit(m_surface);
    m_session.flush();
}

void LayerPanel::framePresented() {
    // The window was never exposed to Qt: the guard's quiet time starts with the first frame the
    // user can see.
    if (!m_presented) {
        m_presented = true;
        if (InputGuard* guard = InputGuard::of(*m_window))
            guard->startQuietTime();
    }
    if (m_dirty)
        scheduleFrame();
}
