#include "app/sources/calendar_reader.h"

QCoro::Task<CalendarRead> CalendarReader::read(double now) {
    CalendarRead answer;
    answer.access = hasFullAccess();
    if (answer.access)
        answer.calendars = calendars();
    answer.events = events(now);
    co_return answer;
}
