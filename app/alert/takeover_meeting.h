#pragma once

#include "core/meeting.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The meeting as the takeover view shows it: what it names and the times it counts to.
class TakeoverMeeting {
    Q_GADGET
    QML_VALUE_TYPE(takeoverMeeting)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(double start MEMBER start CONSTANT)
    Q_PROPERTY(double end MEMBER end CONSTANT)
    Q_PROPERTY(QString calendar MEMBER calendar CONSTANT)
    // The link as the calendar gave it, unchecked; empty when there is none.
    Q_PROPERTY(QString joinURL MEMBER joinURL CONSTANT)

public:
    TakeoverMeeting() = default;
    explicit TakeoverMeeting(const Meeting& meeting)
        : title(meeting.title), start(meeting.start), end(meeting.end), calendar(meeting.calendar),
          joinURL(meeting.joinURL.value_or(QString())) {}

    QString title;
    double start = 0;
    double end = 0;
    QString calendar;
    QString joinURL;
};
