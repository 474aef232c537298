#pragma once

#include <QString>

#include <optional>

// One occurrence of an event as the calendar file describes it, before the application's rules
// decide whether it becomes a meeting.
struct CalendarOccurrence {
    QString uid;
    // Seconds since 1970 (UTC).
    double start = 0;
    double end = 0;
    bool allDay = false;
    bool cancelled = false;
    // One of the user's own addresses is an attendee who declined.
    bool declinedByUser = false;
    // Absent when the event has no title; an empty title stays empty.
    std::optional<QString> title;
    std::optional<QString> url;
    std::optional<QString> location;
    std::optional<QString> notes;

    bool operator==(const CalendarOccurrence&) const = default;
};
