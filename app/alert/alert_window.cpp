/*
 * prepare() must come first: present() reads the screen it assigned to know which display to
 * cover.
 */
#include "app/alert/alert_window.h"

#include "app/alert/input_guard.h"
#include "app/alert/x11_keyboard_hold.h"

#include <QScreen>
#include <QWindow>

namespace AlertWindow {

void prepare(QWindow& window, QScreen* screen, bool takesKeyboard) {
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::BypassWindowManagerHint;
    // Without this flag a click could still hand the keyboard to a panel that is not meant to have
    // it.
    if (!takesKeyboard)
        flags |= Qt::WindowDoesNotAcceptFocus;
    window.setFlags(flags);
    window.setTitle(QStringLiteral("Hourward meeting alert"));
    window.setScreen(screen);
    window.setGeometry(screen->geometry());
    InputGuard::install(window);
    if (takesKeyboard)
        X11KeyboardHold::install(window);
}

void present(QWindow& window, bool takesKeyboard) {
    // Set again because the display's geometry may have changed since prepare().
    window.setGeometry(window.screen()->geometry());
    window.show();
    window.raise();
    if (takesKeyboard)
        window.requestActivate();
}

} // namespace AlertWindow
