#pragma once

#include "core/meeting.h"

// A plain upcoming meeting from the local calendar, for tests to adjust field by field.
inline Meeting sampleMeeting(QString id, double start, double end) {
    Meeting meeting;
    meeting.id = std::move(id);
    meeting.title = QStringLiteral("Weekly sync");
    meeting.start = start;
    meeting.end = end;
    meeting.calendar = QStringLiteral("Work");
    meeting.source = QStringLiteral("fantastical");
    return meeting;
}
