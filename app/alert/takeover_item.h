#pragma once

#include "app/alert/takeover_meeting.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The root of the takeover view, a focus scope: the meeting it shows and the two ways out, as
// signals the hosts connect to.
class TakeoverItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Read as `meeting()` in C++: a member named event() would hide QObject::event(QEvent*).
    Q_PROPERTY(TakeoverMeeting event READ meeting WRITE setMeeting NOTIFY eventChanged REQUIRED)

public:
    explicit TakeoverItem(QQuickItem* parent = nullptr);

    [[nodiscard]] const TakeoverMeeting& meeting() const { return m_meeting; }
    void setMeeting(const TakeoverMeeting& meeting);

Q_SIGNALS:
    void eventChanged();
    // The user acknowledged the meeting (or joined it).
    void acknowledge();
    // The alert's own snooze, for 30 seconds.
    void snooze();
    // A snooze chosen from the menu beside it, by its key ("1m", "5m", "start").
    void snoozeFor(const QString& choice);

private:
    TakeoverMeeting m_meeting;
};
