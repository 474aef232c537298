#pragma once

#include "core/meeting.h"

#include <QList>
#include <QString>
#include <QStringList>

// A feed's copy read as a calendar, with the reading, expansion and meeting rules every calendar
// source uses (the same nesting, rule-cost and occurrence limits; the same meeting ids, so an
// event that also arrives through another source is one meeting). The feed's own alarms are not
// read: Hourward's policy decides when to alert.
namespace FeedReading {

struct Read {
    // The copy could be read as iCalendar.
    bool readable = false;
    // Events in the copy (each series and each changed occurrence once).
    int events = 0;
    // The meetings starting in [from, to), sorted by start, one per id; `calendar` is left empty.
    QList<Meeting> meetings;
};

// Reads the copy at `path`; larger than `maxBytes`, it is not read at all.
[[nodiscard]] Read read(const QString& path, double from, double to,
                        const QStringList& userAddresses, qint64 maxBytes);

} // namespace FeedReading
