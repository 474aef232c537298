#pragma once

#include "app/sources/calendar_occurrence.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads the events of one calendar from its iCalendar files and expands them into occurrences:
// recurrence rules, added dates (RDATE), excluded dates (EXDATE) and changed occurrences
// (RECURRENCE-ID, matched by UID across all files of the calendar). Times in a TZID come from the
// file's own VTIMEZONE, else the system's time-zone database; floating times are local time.
// Files that do not parse are skipped.
namespace CalendarIcsReader {

struct File {
    QByteArray text;
    // The uid of events that carry none (unique within the calendar and stable across reads).
    QString fallbackUid;
};

// The occurrences that overlap [from, to), or begin in it, in file order, each event's
// occurrences in time order. `userAddresses` are the user's own e-mail addresses (with or
// without "mailto:"), compared without regard to case.
QList<CalendarOccurrence> occurrences(const QList<File>& files, double from, double to,
                                      const QStringList& userAddresses);

} // namespace CalendarIcsReader
