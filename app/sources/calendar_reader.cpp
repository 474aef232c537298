/*
 * Holds what calendar readers share: the name order of calendar lists, and a default `read` that
 * asks its questions in turn and finishes without suspending.
 */
#include "app/sources/calendar_reader.h"

#include <QCollator>

#include <algorithm>

QList<CalendarOption> sortedByName(QList<CalendarOption> options) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(options.begin(), options.end(),
                     [&](const CalendarOption& a, const CalendarOption& b) {
                         // Names differing only in case compare equal, so they keep their order.
                         return collator.compare(a.name, b.name) < 0;
                     });
    return options;
}

QCoro::Task<CalendarRead> CalendarReader::read(double now) {
    CalendarRead answer;
    answer.access = hasFullAccess();
    if (answer.access)
        answer.calendars = calendars();
    answer.events = events(now);
    co_return answer;
}
