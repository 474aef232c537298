#pragma once

#include <QImage>
#include <QObject>
#include <QTimer>

#include <memory>

struct wl_buffer;
struct wl_callback;
struct wl_output;
struct wl_surface;
struct zwlr_layer_surface_v1;
class QQuickWindow;
class WaylandSession;

// One output's alert on the compositor's overlay layer: a layer surface anchored to every edge,
// above full-screen windows, taking the keyboard for itself. Qt never shows the window drawn into
// it: the software scene graph renders that window into shared-memory buffers this panel hands
// to the compositor, and the session routes the surface's input to it.
class LayerPanel final : public QObject {
    Q_OBJECT

public:
    // `window` holds the view; it is resized to what the compositor configures.
    LayerPanel(WaylandSession& session, wl_output* output, std::unique_ptr<QQuickWindow> window);
    ~LayerPanel() override;
    LayerPanel(const LayerPanel&) = delete;
    LayerPanel& operator=(const LayerPanel&) = delete;

    wl_output* output() const { return m_output; }
    QQuickWindow& window() const { return *m_window; }

Q_SIGNALS:
    // The compositor took the surface away (its output went, for one).
    void closed();

private:
    struct Buffer;
    struct Listeners;

    void configure(uint32_t serial, uint32_t width, uint32_t height);
    void drawFrame();
    Buffer* freeBuffer();
    void framePresented();

    WaylandSession& m_session;
    wl_output* m_output;
    std::unique_ptr<QQuickWindow> m_window;
    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layerSurface = nullptr;
    wl_callback* m_frameCallback = nullptr;
    // Two, so one can be drawn while the compositor reads the other.
    std::unique_ptr<Buffer> m_buffers[2];
    QImage m_lastFrame;
    QTimer m_ticks;
    bool m_presented = false;
};
