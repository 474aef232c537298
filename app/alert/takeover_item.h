#pragma once

#include "app/alert/takeover_meeting.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The root of the takeover view, a focus scope: the meeting it shows and the two ways out, as
// signals the hosts connect to.
class TakeoverItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TakeoverMeeting event READ event WRITE setEvent NOTIFY eventChanged REQUIRED)

public:
    explicit TakeoverItem(QQuickItem* parent = nullptr);

    [[nodiscard]] const TakeoverMeeting& event() const { return m_event; }
    void setEvent(const TakeoverMeeting& event);

Q_SIGNALS:
    void eventChanged();
    // The user acknowledged the meeting (or joined it).
    void acknowledge();
    void snooze();

private:
    TakeoverMeeting m_event;
};
