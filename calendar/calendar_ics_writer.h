#pragma once

#include "calendar/new_calendar_event.h"

#include <QByteArray>
#include <QString>

// The iCalendar file of one new event: times in UTC, one on-screen reminder (VALARM with
// ACTION:DISPLAY).
namespace CalendarIcsWriter {

// `stamp` is when the file is made (DTSTAMP), in seconds since 1970.
QByteArray event(const NewCalendarEvent& event, const QString& uid, double stamp);

} // namespace CalendarIcsWriter
