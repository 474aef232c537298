#pragma once

#include "core/calendar_option.h"
#include "core/meeting.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <optional>

// What one run of the calendar cache reader found: its meetings, every Fantastical calendar that
// holds events (excluded ones included), how many items it could not turn into meetings, when it
// read, and when the cache file last changed (seconds since 1970).
struct FantasticalSnapshot {
    QList<Meeting> events;
    QList<CalendarOption> calendars;
    qint64 skipped = 0;
    double checkedAt = 0;
    double cacheModifiedAt = 0;

    bool operator==(const FantasticalSnapshot&) const = default;

    // The reader's standard output. Every key is required and must have its type (`skipped` a
    // whole number); one bad meeting or calendar makes the whole document unreadable.
    [[nodiscard]] static std::optional<FantasticalSnapshot> fromJson(const QByteArray& document);
};
