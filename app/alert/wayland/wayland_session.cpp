/*
 * Keeps one client connection to the Wayland compositor and turns its input into Qt events for
 * windows that Qt itself never shows. connect binds the globals under a deadline, and listen then
 * ties the socket to Qt's event loop, where dispatch reads events and flush sends requests. The
 * callbacks in WaylandListeners keep the focus, pointer position and keyboard state on the
 * session; keys, moves and clicks go to the window that route paired with the focused surface. A
 * surface has to be routed before input can reach it and unrouted before it is destroyed. When the
 * connection is lost, drop clears this state before disconnected is emitted.
 */
#include "app/alert/wayland/wayland_session.h"

#include "app/overlay/alert_log.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWindow>

#include <cerrno>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace {

// The key Qt's views expect for an X keysym; the few the alert reacts to, and plain characters.
Qt::Key qtKey(xkb_keysym_t sym) {
    switch (sym) {
    case XKB_KEY_Return:
        return Qt::Key_Return;
    case XKB_KEY_KP_Enter:
        return Qt::Key_Enter;
    case XKB_KEY_Escape:
        return Qt::Key_Escape;
    case XKB_KEY_Tab:
        return Qt::Key_Tab;
    // Common keymaps give this keysym for Shift+Tab, which Qt calls Backtab.
    case XKB_KEY_ISO_Left_Tab:
        return Qt::Key_Backtab;
    case XKB_KEY_BackSpace:
        return Qt::Key_Backspace;
    case XKB_KEY_Left:
        return Qt::Key_Left;
    case XKB_KEY_Right:
        return Qt::Key_Right;
    case XKB_KEY_Up:
        return Qt::Key_Up;
    case XKB_KEY_Down:
        return Qt::Key_Down;
    default:
        break;
    }
    // For printable ASCII a keysym equals the character's code, and Qt names letter keys by their
    // capitals: a, 0x61, becomes 0x41, Qt::Key_A. Other characters give Key_unknown, but onKey
    // still passes their text along.
    if (sym >= 0x20 && sym <= 0x7e)
        return static_cast<Qt::Key>(QChar(static_cast<char16_t>(sym)).toUpper().unicode());
    return Qt::Key_unknown;
}

// The release request tells the compositor to free its side, but sending it to an object older
// than the request is a protocol error. Older objects are only destroyed on the client's side.
void release(wl_output* output) {
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
}

// A keyboard inherits the version of its seat, which may be lower than the 5 that onGlobal asks
// for, so the version is checked here too.
void release(wl_keyboard* keyboard) {
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(keyboard);
    else
        wl_keyboard_destroy(keyboard);
}

void release(wl_pointer* pointer) {
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer);
    else
        wl_pointer_destroy(pointer);
}

} // namespace

// The C callbacks of libwayland, each handing on to the session.
struct WaylandListeners {
    // The data pointer is the session handed over with each listener, so the session must outlive
    // any dispatch on its display.
    static WaylandSession& of(void* data) { return *static_cast<WaylandSession*>(data); }

    static void global(void* data, wl_registry*, uint32_t name, const char* interface,
                       uint32_t version) {
        of(data).onGlobal(name, interface, version);
    }
    static void globalRemove(void* data, wl_registry*, uint32_t name) {
        of(data).onGlobalRemoved(name);
    }
    static constexpr wl_registry_listener registry{global, globalRemove};

    static void capabilities(void* data, wl_seat*, uint32_t capabilities) {
        of(data).onCapabilities(capabilities);
    }
    static void seatName(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener seat{capabilities, seatName};

    static void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        // With any other format no keymap is built, and onKey drops keys as long as there is no
        // xkb state.
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
            of(data).onKeymap(fd, size);
        // onKeymap only maps the descriptor, so it is closed here whichever way the format check
        // went.
        close(fd);
    }
    // Keys already held when the surface gains the keyboard come in the array, which is ignored:
    // they are not replayed as presses.
    static void keyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
        WaylandSession& session = of(data);
        session.m_keyboardFocus = surface;
        // The view's items take the active focus only in a window that has it.
        if (QWindow* window = session.routed(surface)) {
            QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(window, &focus);
        }
    }
    static void keyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
        // No focus-out event is sent to the window; clearing the surface is what stops onKey from
        // finding one.
        of(data).m_keyboardFocus = nullptr;
    }
    static void key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
        of(data).onKey(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    }
    static void modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                          uint32_t locked, uint32_t group) {
        // Keeps the xkb state in step with the compositor, so onKey sees the right symbols and
        // modifiers. The group is the active layout. Before a keymap has arrived there is no state
        // to update.
        if (xkb_state* state = of(data).m_xkbState)
            xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
    }
    // Repeating is left to clients in Wayland and is not done here, so a key held down gives one
    // press and one release.
    static void repeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
    static constexpr wl_keyboard_listener keyboard{keymap, keyboardEnter, keyboardLeave,
                                                   key,    modifiers,     repeatInfo};

    static void pointerEnter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x,
                             wl_fixed_t y) {
        // The position is stored without sending an event, so a click that comes before any motion
        // still lands where the pointer entered.
        WaylandSession& session = of(data);
        session.m_pointerFocus = surface;
        session.m_pointerX = wl_fixed_to_double(x);
        session.m_pointerY = wl_fixed_to_double(y);
    }
    static void pointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
        of(data).m_pointerFocus = nullptr;
    }
    static void motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        WaylandSession& session = of(data);
        // Fixed-point values count in 1/256, so 2560 is 10.0. They are relative to the surface and
        // in logical pixels.
        session.m_pointerX = wl_fixed_to_double(x);
        session.m_pointerY = wl_fixed_to_double(y);
        if (QWindow* window = session.routed(session.m_pointerFocus)) {
            const QPointF at(session.m_pointerX, session.m_pointerY);
            QMouseEvent move(QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(window, &move);
        }
    }
    static void button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                       uint32_t state) {
        of(data).onPointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    }
    // The empty handlers must stay: a pointer of version 5 sends axis and frame events, and
    // libwayland aborts when the listener's entry for an event is null.
    static void axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    static void frame(void*, wl_pointer*) {}
    static void axisSource(void*, wl_pointer*, uint32_t) {}
    static void axisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void axisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
    // Comes only from version 8 on, so a pointer from a seat bound at 5 or lower never calls it.
    static void axisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
    static void outputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t,
                               const char*, const char*, int32_t) {}
    static void outputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
    static void outputDone(void*, wl_output*) {}
    static void outputScale(void* data, wl_output* output, int32_t scale) {
        of(data).onOutputScale(output, scale);
    }
    // Bound at version 3 at most: the name and description events never come.
    static void outputText(void*, wl_output*, const char*) {}
    static constexpr wl_output_listener output{outputGeometry, outputMode, outputDone,
                                               outputScale,    outputText, outputText};

    static constexpr wl_pointer_listener pointer{pointerEnter, pointerLeave, motion,     button,
                                                 axis,         frame,        axisSource, axisStop,
                                                 axisDiscrete, axisValue120};
};

// The session owns the display from its construction, so a failed bindGlobals closes the
// connection through the destructor. listen comes last because roundtrip reads the socket itself.
std::unique_ptr<WaylandSession> WaylandSession::connect() {
    // Given a null name and no variable, libwayland would try its default socket name; this check
    // keeps it from doing so.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    std::unique_ptr<WaylandSession> session(new WaylandSession(display));
    if (!session->bindGlobals())
        return nullptr;
    session->listen();
    return session;
}

// Opens a connection of its own and closes it on return, so asking here and then calling connect
// makes two connections, and a silent compositor costs the full wait each time.
bool WaylandSession::offersLayerShell() {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false;
    const std::unique_ptr<WaylandSession> session(new WaylandSession(display));
    return session->bindGlobals();
}

WaylandSession::WaylandSession(wl_display* display)
    : m_display(display), m_xkb(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

WaylandSession::~WaylandSession() {
    // Does nothing if the connection was already lost. The xkb context is not part of the
    // connection, so it is released separately.
    drop();
    if (m_xkb)
        xkb_context_unref(m_xkb);
}

bool WaylandSession::bindGlobals() {
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &WaylandListeners::registry, this);
    // The first round trip announces the globals, the second their first events (the seat's
    // capabilities, the outputs' details). Both within one deadline: a compositor that accepted
    // the connection but never answers must not hold the thread that asks.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWithin;
    if (!roundtrip(deadline) || !roundtrip(deadline))
        return false;
    // The seat and outputs are not required: a session without them is still usable, and both may
    // be announced later.
    return m_compositor && m_shm && m_layerShell;
}

// Sends a sync request and handles events until its callback fires, which shows that the
// compositor has processed everything sent before it. Returns false when the deadline passes or
// the connection fails. It does the work of wl_display_roundtrip, which has no time limit.
bool WaylandSession::roundtrip(std::chrono::steady_clock::time_point deadline) {
    bool answered = false;
    static constexpr wl_callback_listener done{[](void* data, wl_callback*, uint32_t) {
        *static_cast<bool*>(data) = true;
    }};
    wl_callback* sync = wl_display_sync(m_display);
    wl_callback_add_listener(sync, &done, &answered);
    while (!answered) {
        // EAGAIN means the socket's buffer is full, not broken; the loop goes on and flushes again
        // on its next turn.
        if (wl_display_flush(m_display) < 0 && errno != EAGAIN)
            break;
        // Preparing a read fails while events are still queued. They are dispatched first, and the
        // loop then checks whether the answer was among them.
        if (wl_display_prepare_read(m_display) != 0) {
            if (wl_display_dispatch_pending(m_display) < 0)
                break;
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd socket{wl_display_get_fd(m_display), POLLIN, 0};
        // The check on the time left must come before poll, for which a negative timeout means
        // waiting without end. The cast cuts fractions, so 0.9 ms left counts as 0 and ends the
        // wait. A timeout and an error from poll are treated alike.
        if (left.count() <= 0 || poll(&socket, 1, static_cast<int>(left.count())) <= 0) {
            // Each prepared read must be either carried out or cancelled, or other readers of this
            // display would wait for it.
            wl_display_cancel_read(m_display);
            break;
        }
        if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0)
            break;
    }
    // Unanswered, the callback would fire into this frame later.
    if (!answered)
        wl_callback_destroy(sync);
    return answered;
}

void WaylandSession::listen() {
    // Needs the connected display for its descriptor. From here on dispatch runs whenever the
    // compositor has sent something.
    m_notifier =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this,
                     &WaylandSession::dispatch);
    // Before the thread sleeps: events read along with a reply are handled, and requests made
    // while handling Qt events go out.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // This connection to the dispatcher outlives drop, which sets the display to null.
            if (m_display)
                wl_display_dispatch_pending(m_display);
            flush();
        });
}

void WaylandSession::onGlobal(uint32_t name, const char* interface, uint32_t version) {
    // Binds at the lower of the offered version and the highest one this code handles: for the
    // compositor, an offer of 6 gives 4 and an offer of 3 gives 3. Asking for more than was
    // offered is a protocol error.
    const auto bind = [&](const wl_interface* kind, uint32_t highest) {
        return wl_registry_bind(m_registry, name, kind, std::min(version, highest));
    };
    const std::string_view kind(interface);
    if (kind == wl_compositor_interface.name) {
        m_compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (kind == wl_shm_interface.name) {
        m_shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (kind == zwlr_layer_shell_v1_interface.name) {
        m_layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
    } else if (kind == wl_seat_interface.name && !m_seat) {
        m_seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        // The listener is attached along with the binding, so the capabilities that answer it are
        // not missed in the second round trip of bindGlobals.
        wl_seat_add_listener(m_seat, &WaylandListeners::seat, this);
    } else if (kind == wl_output_interface.name) {
        // Version 3 for its release request, which frees the compositor's side when it goes.
        auto* output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
        wl_output_add_listener(output, &WaylandListeners::output, this);
        m_outputs.push_back({name, output});
        // Nobody can be watching while connect is still binding, so outputs present from the start
        // are not reported here; outputs() lists them.
        if (m_outputAdded)
            m_outputAdded(name);
    }
}

void WaylandSession::onOutputScale(wl_output* output, int32_t scale) {
    for (Output& known : m_outputs) {
        // Compositors may repeat an unchanged scale; only a real change is signalled, which spares
        // the panels a new layout.
        if (known.output == output && known.scale != scale) {
            known.scale = scale;
            Q_EMIT outputScaleChanged(known.name);
        }
    }
}

void WaylandSession::onGlobalRemoved(uint32_t name) {
    const auto found = std::find_if(m_outputs.begin(), m_outputs.end(),
                                    [name](const Output& entry) { return entry.name == name; });
    // The name may belong to another kind of global, whose removal is ignored.
    if (found == m_outputs.end())
        return;
    // The watcher is told while the output is still bound and listed, so it can still look it up.
    // It must not change the list itself, since found is used again below.
    if (m_outputRemoved)
        m_outputRemoved(name);
    release(found->output);
    m_outputs.erase(found);
}

// Each event gives the full current set, not a change: with pointer as 1 and keyboard as 2, a set
// of 3 followed by 1 releases the keyboard and keeps the pointer.
void WaylandSession::onCapabilities(uint32_t capabilities) {
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (keyboard && !m_keyboard) {
        m_keyboard = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboard, &WaylandListeners::keyboard, this);
    } else if (!keyboard && m_keyboard) {
        release(m_keyboard);
        m_keyboard = nullptr;
    }
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (pointer && !m_pointer) {
        m_pointer = wl_seat_get_pointer(m_seat);
        wl_pointer_add_listener(m_pointer, &WaylandListeners::pointer, this);
    } else if (!pointer && m_pointer) {
        release(m_pointer);
        m_pointer = nullptr;
    }
}

void WaylandSession::onKeymap(int fd, uint32_t size) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text == MAP_FAILED)
        return;
    // The new keymap is compiled before the old one is let go, so text that cannot be parsed
    // leaves the previous keymap working.
    xkb_keymap* keymap =
        xkb_keymap_new_from_string(m_xkb, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (!keymap)
        return;
    if (m_xkbState)
        xkb_state_unref(m_xkbState);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    // A new state has no modifiers active; the next modifiers event fills them in.
    m_xkbState = xkb_state_new(keymap);
}

void WaylandSession::onKey(uint32_t key, bool pressed) {
    QWindow* window = routed(m_keyboardFocus);
    // Without a routed window or a keymap the key is dropped, not kept for later.
    if (!window || !m_xkbState)
        return;
    // Wayland sends evdev codes; xkb counts from 8, as X did.
    const xkb_keycode_t code = key + 8;
    // Evdev code 28 becomes 36, which ordinary keymaps translate to the Return keysym, and qtKey
    // turns that into Qt::Key_Return.
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(m_xkbState, code);
    // xkb cuts the text to fit and ends it with a null character; a key that types nothing leaves
    // it empty.
    char text[16] = {};
    xkb_state_key_get_utf8(m_xkbState, code, text, sizeof text);
    Qt::KeyboardModifiers modifiers;
    // The comparison with 0 matters: the call returns -1 when the keymap has no such modifier, and
    // that would count as true on its own.
    if (xkb_state_mod_name_is_active(m_xkbState, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0)
        modifiers |= Qt::ShiftModifier;
    if (xkb_state_mod_name_is_active(m_xkbState, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0)
        modifiers |= Qt::ControlModifier;
    if (xkb_state_mod_name_is_active(m_xkbState, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0)
        modifiers |= Qt::AltModifier;
    QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, qtKey(sym), modifiers,
                    QString::fromUtf8(text));
    // Handlers run before this returns and may take the window down, so nothing uses it
    // afterwards.
    QCoreApplication::sendEvent(window, &event);
}

void WaylandSession::onPointerButton(uint32_t button, bool pressed) {
    QWindow* window = routed(m_pointerFocus);
    if (!window || button != BTN_LEFT)
        return;
    // A Wayland button event carries no position, so the one from the last enter or motion is
    // used.
    const QPointF at(m_pointerX, m_pointerY);
    // Qt's set of held buttons describes the state after the event, hence the left button on a
    // press and none on a release.
    QMouseEvent event(pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, at, at, at,
                      Qt::LeftButton, pressed ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

std::vector<uint32_t> WaylandSession::outputs() const {
    std::vector<uint32_t> names;
    for (const Output& entry : m_outputs)
        names.push_back(entry.name);
    return names;
}

// Returns null for an unknown name. The layer shell accepts a null output and then lets the
// compositor choose one.
wl_output* WaylandSession::output(uint32_t name) const {
    for (const Output& entry : m_outputs) {
        if (entry.name == name)
            return entry.output;
    }
    return nullptr;
}

int WaylandSession::outputScale(uint32_t name) const {
    for (const Output& entry : m_outputs) {
        if (entry.name == name)
            return entry.scale;
    }
    // An output no longer listed counts as unscaled, which keeps buffer sizes valid.
    return 1;
}

// Reports later changes only: a caller has to take the outputs already there from outputs(). A
// second call replaces both callbacks.
void WaylandSession::watchOutputs(std::function<void(uint32_t)> added,
                                  std::function<void(uint32_t)> removed) {
    m_outputAdded = std::move(added);
    m_outputRemoved = std::move(removed);
}

void WaylandSession::route(wl_surface* surface, QWindow* window) {
    // Routing the same surface again replaces its window.
    m_routes[surface] = window;
}

void WaylandSession::unroute(wl_surface* surface) {
    m_routes.erase(surface);
    // A later surface could be allocated at the same address and would otherwise inherit this
    // one's focus.
    if (m_keyboardFocus == surface)
        m_keyboardFocus = nullptr;
    if (m_pointerFocus == surface)
        m_pointerFocus = nullptr;
}

// Gives null for a surface without a route, which includes the null focus left by a leave event,
// so callers must check the result.
QWindow* WaylandSession::routed(wl_surface* surface) const {
    const auto found = m_routes.find(surface);
    return found == m_routes.end() ? nullptr : found->second.data();
}

void WaylandSession::flush() {
    if (!m_display)
        return;
    // Never waits: what the socket cannot take now goes once it can.
    if (wl_display_flush(m_display) >= 0 || errno != EAGAIN) {
        // A socket that can be written to would wake the event loop again and again, so the
        // notifier stays off unless something is waiting. Errors other than EAGAIN also end up
        // here and are not reported by flush.
        if (m_writable)
            m_writable->setEnabled(false);
        return;
    }
    // Made the first time the socket is full. When there is room again it calls flush, which
    // either finishes and turns it off or leaves it on.
    if (!m_writable) {
        m_writable =
            std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Write);
        QObject::connect(m_writable.get(), &QSocketNotifier::activated, this,
                         &WaylandSession::flush);
    }
    m_writable->setEnabled(true);
}

void WaylandSession::dispatch() {
    if (!m_display)
        return;
    // Reads only what has arrived (the socket is readable), without waiting for more.
    bool ok = true;
    // Queued events have to be handled before a read can be prepared, as in roundtrip.
    while (ok && wl_display_prepare_read(m_display) != 0)
        ok = wl_display_dispatch_pending(m_display) >= 0;
    // EAGAIN means there was nothing to read after all, not that the connection is lost.
    if (ok)
        ok = wl_display_read_events(m_display) >= 0 || errno == EAGAIN;
    if (ok)
        ok = wl_display_dispatch_pending(m_display) >= 0;
    if (!ok) {
        qCWarning(lcAlert, "The connection to the Wayland compositor was lost");
        // Dropping first means the slots of disconnected run with the display already null and the
        // routes gone. Nothing of the session is used after the signal.
        drop();
        Q_EMIT disconnected();
        return;
    }
    flush();
}

// Can be called twice, as when the destructor runs after a lost connection: the null display makes
// the second call return at once.
void WaylandSession::drop() {
    if (!m_display)
        return;
    // The notifiers watch the display's descriptor, so they go before the disconnect closes it.
    m_notifier.reset();
    m_writable.reset();
    if (m_xkbState)
        xkb_state_unref(m_xkbState);
    if (m_keymap)
        xkb_keymap_unref(m_keymap);
    m_xkbState = nullptr;
    m_keymap = nullptr;
    m_routes.clear();
    // The compositor frees its side of every object with the connection.
    wl_display_disconnect(m_display);
    m_display = nullptr;
    // The proxies in the list are useless without the connection, so they are forgotten and not
    // released; outputs() is empty from here on.
    m_outputs.clear();
}
