#pragma once

#include <QQuickWindow>

class QScreen;

// One display's alert showing the takeover view, in a window as AlertWindow describes.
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
