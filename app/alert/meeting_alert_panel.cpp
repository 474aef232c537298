/*
 * Hands the window to AlertWindow twice, first to prepare it and later to present it, with the
 * same keyboard choice.
 */
#include "app/alert/meeting_alert_panel.h"

#include "app/alert/alert_window.h"
#include "app/ui/palette.h"

MeetingAlertPanel::MeetingAlertPanel(QScreen* screen, bool takesKeyboard)
    : m_takesKeyboard(takesKeyboard) {
    AlertWindow::prepare(*this, screen, takesKeyboard);
    setColor(Palette::night());
}

void MeetingAlertPanel::present() {
    AlertWindow::present(*this, m_takesKeyboard);
}
