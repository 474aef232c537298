#include "app/alert/meeting_alert_panel.h"

#include "app/ui/palette.h"

#include <QScreen>

MeetingAlertPanel::MeetingAlertPanel(QScreen* screen, bool takesKeyboard)
    : m_takesKeyboard(takesKeyboard) {
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::BypassWindowManagerHint;
    if (!takesKeyboard)
        flags |= Qt::WindowDoesNotAcceptFocus;
    setFlags(flags);
    setTitle(QStringLiteral("Hourward meeting alert"));
    setScreen(screen);
    setGeometry(screen->geometry());
    setColor(Palette::night());
}

void MeetingAlertPanel::present() {
    setGeometry(screen()->geometry());
    show();
    raise();
    if (m_takesKeyboard)
        requestActivate();
}
