#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_callback;
struct wl_surface;
struct zwlr_layer_surface_v1;
class QQuickItem;
class QQuickRenderControl;
class QQuickWindow;
class WaylandSession;

// One output's alert on the compositor's overlay layer: a layer surface anchored to every edge,
// above full-screen windows, taking the keyboard for itself. Qt never shows the window drawn into
// it: a render control drives the software scene graph, which paints the window into an image
// of this panel's own at the output's configured size and scale, and each frame that changed is
// copied into a shared-memory buffer handed to the compositor. The session routes the surface's
// input to the window.
class LayerPanel final : public QObject {
    Q_OBJECT

public:
    // A panel on the output the registry announced as `outputName`.
    LayerPanel(WaylandSession& session, uint32_t outputName);
    ~LayerPanel() override;
    LayerPanel(const LayerPanel&) = delete;
    LayerPanel& operator=(const LayerPanel&) = delete;

    uint32_t outputName() const { return m_outputName; }
    QQuickWindow& window() const { return *m_window; }
    // Puts `view` into the window, sized to the surface at every configure; the window owns it.
    void setView(QQuickItem* view);

Q_SIGNALS:
    // The compositor took the surface away (its output went, for one).
    void closed();

private:
    struct Buffer;
    struct Listeners;

    void configure(uint32_t serial, uint32_t width, uint32_t height);
    void layOut();
    void sceneChanged();
    void scheduleFrame();
    void drawFrame();
    Buffer* freeBuffer();
    void framePresented();

    WaylandSession& m_session;
    uint32_t m_outputName;
    // Declared before the window, which must go first.
    std::unique_ptr<QQuickRenderControl> m_control;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem* m_view = nullptr;
    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layerSurface = nullptr;
    wl_callback* m_frameCallback = nullptr;
    // The configured size, in logical pixels.
    QSize m_size;
    // What the scene graph paints into; it keeps the last frame, so the renderer repaints only
    // what changed.
    QImage m_canvas;
    // Two, so one can be drawn while the compositor reads the other.
    std::unique_ptr<Buffer> m_buffers[2];
    // The scene differs from the last frame sent; whether the items must be synchronised first.
    bool m_dirty = false;
    bool m_needsSync = true;
    QTimer m_nextFrame;
    QElapsedTimer m_sinceFrame;
    bool m_presented = false;
};
