#pragma once

#include "core/meeting.h"

#include <QRasterWindow>
#include <QRect>
#include <QString>

#include <functional>

class QScreen;

// One display's alert when the takeover view cannot be created there: the meeting's title and
// time and the two ways out, painted directly on a plain window. It depends on nothing but the
// windowing system, so it still shows when the view's files or the design system fail to load.
class FallbackAlertPanel final : public QRasterWindow {
    Q_OBJECT

public:
    FallbackAlertPanel(QScreen* screen, bool takesKeyboard, const Meeting& meeting,
                       std::function<void()> acknowledge, std::function<void()> snooze);

    bool takesKeyboard() const { return m_takesKeyboard; }
    void present();

    const QString& title() const { return m_title; }
    // The meeting's start and end in the user's locale.
    const QString& timeText() const { return m_time; }
    // Where the buttons are, in the window's coordinates.
    QRect readyButton() const;
    QRect snoozeButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The button under `point`: 1 for "I’m ready", 2 for the snooze, 0 for none.
    int buttonAt(QPointF point) const;

    bool m_takesKeyboard;
    QString m_title;
    QString m_time;
    std::function<void()> m_acknowledge;
    std::function<void()> m_snooze;
    // The button the press went down on; a click counts only when it is released there.
    int m_pressed = 0;
};
