#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zwlr_layer_shell_v1;
class QSocketNotifier;
class QWindow;

// A Wayland connection of the alert's own, separate from whatever platform Qt draws through, for
// surfaces on the compositor's overlay layer. It keeps the list of outputs as they come and go,
// and hands the keyboard and pointer input of its surfaces to the Qt windows drawn into them.
class WaylandSession final : public QObject {
    Q_OBJECT

public:
    // Connects to the compositor the environment names (WAYLAND_DISPLAY). Null when there is
    // none, or when it offers no layer shell.
    static std::unique_ptr<WaylandSession> connect();
    // Whether that compositor offers the layer shell, asked over a connection closed at once.
    // Needs no event loop, so it can run before the application object exists.
    static bool offersLayerShell();
    ~WaylandSession() override;
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    wl_compositor* compositor() const { return m_compositor; }
    wl_shm* shm() const { return m_shm; }
    zwlr_layer_shell_v1* layerShell() const { return m_layerShell; }
    // The outputs' registry names, in the order they were announced.
    std::vector<uint32_t> outputs() const;
    // The output announced as `name`; null when it went.
    wl_output* output(uint32_t name) const;
    // Its scale (1 until the compositor says otherwise).
    int outputScale(uint32_t name) const;
    // False once the compositor went away.
    bool connected() const { return m_display != nullptr; }
    // Sends the requests made so far.
    void flush();

    // Input that reaches `surface` goes to `window` until unroute.
    void route(wl_surface* surface, QWindow* window);
    void unroute(wl_surface* surface);

    // Called with an output's registry name as it comes, and as it goes (before the output is
    // released). Registry names are never reused within a connection, unlike object addresses.
    void watchOutputs(std::function<void(uint32_t)> added, std::function<void(uint32_t)> removed);

Q_SIGNALS:
    void disconnected();
    void outputScaleChanged(uint32_t name);

private:
    // How long a compositor may take to answer while connecting.
    static constexpr std::chrono::milliseconds kAnswerWithin{1500};

    explicit WaylandSession(wl_display* display);
    bool bindGlobals();
    // Waits for the compositor to have handled every request so far, until `deadline`.
    bool roundtrip(std::chrono::steady_clock::time_point deadline);
    void listen();
    void dispatch();
    void drop();
    QWindow* routed(wl_surface* surface) const;

    void onGlobal(uint32_t name, const char* interface, uint32_t version);
    void onGlobalRemoved(uint32_t name);
    void onOutputScale(wl_output* output, int32_t scale);
    void onCapabilities(uint32_t capabilities);
    void onKeymap(int fd, uint32_t size);
    void onKey(uint32_t key, bool pressed);
    void onPointerButton(uint32_t button, bool pressed);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    wl_seat* m_seat = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    wl_pointer* m_pointer = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    struct Output {
        uint32_t name;
        wl_output* output;
        int scale = 1;
    };
    // In the order they were announced.
    std::vector<Output> m_outputs;
    std::function<void(uint32_t)> m_outputAdded;
    std::function<void(uint32_t)> m_outputRemoved;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // Enabled while requests wait for room in the socket.
    std::unique_ptr<QSocketNotifier> m_writable;
    std::map<wl_surface*, QPointer<QWindow>> m_routes;
    wl_surface* m_keyboardFocus = nullptr;
    wl_surface* m_pointerFocus = nullptr;
    double m_pointerX = 0;
    double m_pointerY = 0;
    xkb_context* m_xkb = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_xkbState = nullptr;

    friend struct WaylandListeners;
};
