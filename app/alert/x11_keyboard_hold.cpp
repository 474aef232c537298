#include "app/alert/x11_keyboard_hold.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(250);

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

void X11KeyboardHold::install(QWindow& window) {
    if (!connection())
        return;
    window.installEventFilter(new X11KeyboardHold(window));
}

X11KeyboardHold::X11KeyboardHold(QWindow& window) : QObject(&window), m_window(window) {
    m_retry.setInterval(kRetryInterval);
    connect(&m_retry, &QTimer::timeout, this, &X11KeyboardHold::hold);
    // Qt reports the loss a moment after X does; the grab keeps the keys meanwhile.
    connect(&window, &QWindow::activeChanged, this, [this] {
        if (!m_window.isActive() && m_window.isExposed())
            hold();
    });
}

bool X11KeyboardHold::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Expose) {
        if (m_window.isExposed())
            hold();
        else
            m_grabbed = false;
    }
    return false;
}

void X11KeyboardHold::hold() {
    xcb_connection_t* x = connection();
    if (!x || !m_window.isExposed()) {
        m_retry.stop();
        return;
    }
    const auto window = xcb_window_t(m_window.winId());
    // The current time, not the time of the last event Qt saw: the server ignores a focus request
    // older than the last focus change, which another client may have made since.
    xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    if (!m_grabbed) {
        const std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
            xcb_grab_keyboard_reply(x,
                                    xcb_grab_keyboard(x, 0, window, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr),
            &std::free);
        m_grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    } else {
        xcb_flush(x);
    }
    if (m_grabbed)
        m_retry.stop();
    else
        m_retry.start();
}
