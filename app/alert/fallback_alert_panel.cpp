/*
 * Paints an alert with a title, a time range and two buttons, and runs one of two callbacks when a
 * button or key is used. The constructor takes the texts from the meeting and prepares the window,
 * which present() then shows. Painting and hit testing get their rectangles from the same two
 * functions, computed from the current size, so the drawn buttons and the clickable areas stay in
 * step.
 */
#include "app/alert/fallback_alert_panel.h"

#include "app/alert/alert_window.h"
#include "core/clock_text.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString kReady = QStringLiteral("I\u2019m ready");
const QString kSnooze = QStringLiteral("Remind me in 30 seconds");

constexpr int kButtonWidth = 320;
constexpr int kButtonHeight = 56;
constexpr int kButtonGap = 24;
const QColor kBackground(0x14, 0x16, 0x1c);
const QColor kText(0xf4, 0xf1, 0xea);
const QColor kReadyFill(0xe0, 0x7a, 0x3f);
const QColor kSnoozeFill(0x3a, 0x3d, 0x46);

enum Button { none = 0, ready = 1, snooze = 2 };

QString timeRange(const Meeting& meeting) {
    const QLocale locale = QLocale::system();
    const auto at = [&](double seconds) {
        // The cast cuts off fractions of a second, and the result is in local time, the default of
        // fromSecsSinceEpoch().
        return ClockText::timeOfDay(QDateTime::fromSecsSinceEpoch(qint64(seconds)).time(), locale);
    };
    return at(meeting.start) + QStringLiteral(" \u2013 ") + at(meeting.end);
}

} // namespace

FallbackAlertPanel::FallbackAlertPanel(QScreen* screen, bool takesKeyboard, const Meeting& meeting,
                                       std::function<void()> acknowledge,
                                       std::function<void()> snooze)
    : m_takesKeyboard(takesKeyboard), m_title(meeting.title), m_time(timeRange(meeting)),
      m_acknowledge(std::move(acknowledge)), m_snooze(std::move(snooze)) {
    AlertWindow::prepare(*this, screen, takesKeyboard);
}

void FallbackAlertPanel::present() {
    AlertWindow::present(*this, m_takesKeyboard);
}

QRect FallbackAlertPanel::readyButton() const {
    // Centres the two buttons and their gap as one block: at a width of 1920, (1920 - 640 - 24) /
    // 2 puts this one at 628 and the other at 972.
    const int left = (width() - 2 * kButtonWidth - kButtonGap) / 2;
    return {left, height() * 2 / 3, kButtonWidth, kButtonHeight};
}

QRect FallbackAlertPanel::snoozeButton() const {
    return readyButton().translated(kButtonWidth + kButtonGap, 0);
}

int FallbackAlertPanel::buttonAt(QPointF point) const {
    if (readyButton().contains(point.toPoint()))
        return ready;
    if (snoozeButton().contains(point.toPoint()))
        return snooze;
    return none;
}

void FallbackAlertPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(QPoint(0, 0), size()), kBackground);
    painter.setPen(kText);

    const int margin = width() / 10;
    QFont titleFont = painter.font();
    // Scales with the height within limits: 720 gives 40 pixels, while 1080 gives 60, cut to 56.
    titleFont.setPixelSize(qBound(24, height() / 18, 56));
    titleFont.setBold(true);
    painter.setFont(titleFont);
    const QRect titleArea(margin, height() / 4, width() - 2 * margin, height() / 4);
    // Aligned to the bottom, so a title of one line or several ends right above the time.
    painter.drawText(titleArea, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, m_title);

    QFont timeFont = titleFont;
    timeFont.setBold(false);
    timeFont.setPixelSize(qBound(18, height() / 36, 28));
    painter.setFont(timeFont);
    painter.drawText(QRect(margin, titleArea.bottom() + 16, width() - 2 * margin, height() / 10),
                     Qt::AlignHCenter | Qt::AlignTop, m_time);

    QFont buttonFont = timeFont;
    buttonFont.setPixelSize(18);
    painter.setFont(buttonFont);
    const auto button = [&](const QRect& area, const QColor& fill, const QString& label) {
        // No pen while filling, so the shape gets no outline; the label needs the pen back.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(area, 12, 12);
        painter.setPen(kText);
        painter.drawText(area, Qt::AlignCenter, label);
    };
    button(readyButton(), kReadyFill, kReady);
    button(snoozeButton(), kSnoozeFill, kSnooze);
}

void FallbackAlertPanel::mousePressEvent(QMouseEvent* event) {
    // Pressing another mouse button while the left one is held resets this to none, which cancels
    // the click.
    m_pressed = event->button() == Qt::LeftButton ? buttonAt(event->position()) : none;
}

void FallbackAlertPanel::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = m_pressed;
    // Cleared before any check, so a press is used up by the next release, whatever its button or
    // position.
    m_pressed = none;
    // Press and release must hit the same button, so dragging off it before letting go cancels.
    if (event->button() != Qt::LeftButton || pressed == none ||
        buttonAt(event->position()) != pressed)
        return;
    // The action may close this panel; it is deleted later, so returning from here is safe.
    if (pressed == ready && m_acknowledge)
        m_acknowledge();
    else if (pressed == snooze && m_snooze)
        m_snooze();
}

void FallbackAlertPanel::keyPressEvent(QKeyEvent* event) {
    // Return and Enter work with any modifiers, S only with none. Calling an empty std::function
    // throws, hence the callback tests.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_acknowledge)
        m_acknowledge();
    else if (event->key() == Qt::Key_S && event->modifiers() == Qt::NoModifier && m_snooze)
        m_snooze();
}
