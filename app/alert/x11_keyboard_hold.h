#pragma once

#include <QObject>
#include <QTimer>

class QWindow;

// Keeps the keyboard on an alert panel under X11. The panels bypass the window manager, so no one
// else gives the keyboard panel the input focus or keeps it there: a window that its application
// or a window manager focuses would take every key the user types at the alert. Once the panel is
// on screen this takes the input focus and grabs the keyboard, and takes the focus back whenever
// it goes while the panel is up. X ends the grab itself when the panel leaves the screen.
class X11KeyboardHold final : public QObject {
    Q_OBJECT

public:
    // Holds the keyboard for `window` whenever it is on screen; does nothing on other platforms.
    static void install(QWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit X11KeyboardHold(QWindow& window);
    void hold();

    QWindow& m_window;
    bool m_grabbed = false;
    // Another client (a menu, a screen locker) may hold a grab of its own; asked again until it
    // ends or the panel goes.
    QTimer m_retry;
};
