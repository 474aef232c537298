#include "app/alert/wayland/layer_panel.h"

#include "app/alert/input_guard.h"
#include "app/alert/wayland/wayland_session.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QPainter>
#include <QQuickWindow>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// Enough frames for the clock's roll and the glow's breathing, at a software renderer's cost.
constexpr std::chrono::milliseconds kFrameInterval{50};

} // namespace

// A shared-memory buffer of one frame, mapped here and in the compositor.
struct LayerPanel::Buffer {
    wl_buffer* buffer = nullptr;
    uchar* pixels = nullptr;
    size_t bytes = 0;
    QSize size;
    bool busy = false;

    static void release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
    static constexpr wl_buffer_listener listener{release};

    static std::unique_ptr<Buffer> make(wl_shm* shm, QSize size) {
        const int stride = size.width() * 4;
        auto made = std::make_unique<Buffer>();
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

LayerPanel::LayerPanel(WaylandSession& session, wl_output* output,
                       std::unique_ptr<QQuickWindow> window)
    : m_session(session), m_output(output), m_window(std::move(window)) {
    m_surface = wl_compositor_create_surface(session.compositor());
    m_layerSurface =
        zwlr_layer_shell_v1_get_layer_surface(session.layerShell(), m_surface, output,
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

    m_ticks.setInterval(kFrameInterval);
    QObject::connect(&m_ticks, &QTimer::timeout, this, &LayerPanel::drawFrame);
}

LayerPanel::~LayerPanel() {
    m_ticks.stop();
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

void LayerPanel::configure(uint32_t serial, uint32_t width, uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(m_layerSurface, serial);
    const QSize size(static_cast<int>(width), static_cast<int>(height));
    if (size.isEmpty())
        return;
    if (m_window->size() != size || !m_buffers[0]) {
        m_window->resize(size);
        for (auto& buffer : m_buffers)
            buffer = Buffer::make(m_session.shm(), size);
        m_lastFrame = QImage();
    }
    drawFrame();
    m_ticks.start();
}

LayerPanel::Buffer* LayerPanel::freeBuffer() {
    for (auto& buffer : m_buffers) {
        if (buffer && !buffer->busy)
            return buffer.get();
    }
    return nullptr;
}

void LayerPanel::drawFrame() {
    // Still showing the last frame, or no buffer to draw into: the next tick tries again.
    if (m_frameCallback || !m_session.connected())
        return;
    Buffer* buffer = freeBuffer();
    if (!buffer)
        return;
    QImage frame = m_window->grabWindow();
    if (frame.isNull() || frame == m_lastFrame)
        return;
    QImage target(buffer->pixels, buffer->size.width(), buffer->size.height(),
                  qsizetype{buffer->size.width()} * 4, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target.rect(), frame);
    }
    m_lastFrame = std::move(frame);
    buffer->busy = true;
    wl_surface_attach(m_surface, buffer->buffer, 0, 0);
    wl_surface_damage(m_surface, 0, 0, buffer->size.width(), buffer->size.height());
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
}
