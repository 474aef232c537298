#pragma once

#include "calendar/calendar_occurrence.h"
#include "core/meeting.h"

#include <QList>

// Which occurrences of a calendar store become meetings, whatever store they came from.
namespace CalendarMeetingRules {

// The occurrences that become meetings (source "mac"): timed, live, not declined by the user,
// with a positive length and starting at `from` or later. `calendar` is left empty; the caller
// names it.
QList<Meeting> meetingsOf(const QList<CalendarOccurrence>& occurrences, double from);

// One meeting per id, the first in list order, then sorted by start (equal starts keep their
// order).
QList<Meeting> uniqueByStart(QList<Meeting> meetings);

} // namespace CalendarMeetingRules
