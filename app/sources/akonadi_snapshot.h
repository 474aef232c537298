#pragma once

#include "calendar/calendar_occurrence.h"
#include "core/calendar_option.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// One snapshot of the KDE calendars helper: Akonadi's event calendars and their occurrences, as it
// prints them, one JSON document a line. The helper only says what each occurrence is; which
// become meetings is decided here, by the same rules as every other source's.
struct AkonadiSnapshot {
    struct Calendar {
        CalendarOption option;
        bool writable = false;
        bool operator==(const Calendar&) const = default;
    };
    struct Occurrence {
        // The id of the calendar it is in.
        QString calendar;
        // `declinedByUser` is left false: who the user is is decided when meetings are made.
        CalendarOccurrence occurrence;
        // Lower-cased addresses of the attendees who declined.
        QStringList declined;
        bool operator==(const Occurrence&) const = default;
    };
    QList<Calendar> calendars;
    QList<Occurrence> occurrences;
    // The user's addresses among KDE's identities.
    QStringList identities;
    // Ids of the calendars whose events Akonadi did not give this time.
    QStringList unreadable;

    bool operator==(const AkonadiSnapshot&) const = default;

    // The snapshot of one line; nothing when it is not JSON or any field is missing or of the
    // wrong type (the whole line is then refused, never a part of it).
    static std::optional<AkonadiSnapshot> parse(const QByteArray& line);
    // This snapshot with the occurrences of its unreadable calendars taken from `earlier`, the
    // last good one: a resource that breaks down for a moment hides none of its meetings.
    [[nodiscard]] AkonadiSnapshot keepingFrom(const AkonadiSnapshot& earlier) const;
    // The account every Akonadi calendar belongs to in the calendar list.
    static const QString account;
};
