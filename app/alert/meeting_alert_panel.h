#pragma once

#include <QQuickWindow>

class QScreen;

// One display's alert: a frameless window over the whole display, above every other window and
// on every workspace, that never hides on its own. On X11 it bypasses the window manager (which
// could otherwise stack a focused full-screen window above it or leave it on one workspace);
// only the panel that takes the keyboard asks for input focus.
class MeetingAlertPanel : public QQuickWindow {
    Q_OBJECT

public:
    MeetingAlertPanel(QScreen* screen, bool takesKeyboard);

    bool takesKeyboard() const { return m_takesKeyboard; }
    // Covers the display and, for the keyboard panel, takes input focus.
    void present();

private:
    bool m_takesKeyboard;
};
