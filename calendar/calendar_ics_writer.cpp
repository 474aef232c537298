/*
 * Builds the calendar as a libical component tree from the inside out: the alarm goes into the
 * event and the event into the calendar, which is then turned into text. Adding a component hands
 * it to its parent, so the outermost one ends up owning the whole tree and the inner pointers need
 * no freeing of their own.
 */
#include "calendar/calendar_ics_writer.h"

#include "icalendar/document.h"
#include "icalendar/ical_handles.h"

#include <libical/ical.h>

#include <cmath>

namespace {

icaltimetype utc(double seconds) {
    // Rounds down rather than toward zero: 1.9 becomes 1 and -0.5 becomes -1. The 0 asks for a
    // date with a time of day, not a bare date.
    return icaltime_from_timet_with_zone(static_cast<time_t>(std::floor(seconds)), 0,
                                         icaltimezone_get_utc_timezone());
}

} // namespace

namespace CalendarIcsWriter {

QByteArray event(const NewCalendarEvent& event, const QString& uid, double stamp) {
    icalendar::make_errors_non_fatal();
    const QByteArray title = event.title.toUtf8();

    icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    // A display alarm must carry a text.
    icalcomponent_add_property(
        alarm, icalproperty_new_description(title.isEmpty() ? "Reminder" : title.constData()));
    // A trigger holds either a moment or an offset; the null time marks the offset as the one to
    // write.
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    // Negative means before the start: an `alarmBefore` of 600 gives -600 seconds, ten minutes
    // ahead.
    trigger.duration = icaldurationtype_from_int(-static_cast<int>(std::lround(event.alarmBefore)));
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));

    icalcomponent* vevent = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(vevent, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(vevent, icalproperty_new_dtstamp(utc(stamp)));
    icalcomponent_add_property(vevent, icalproperty_new_dtstart(utc(event.start)));
    icalcomponent_add_property(vevent, icalproperty_new_dtend(utc(event.end)));
    // libical cannot read back a property without a value: empty texts are left out.
    if (!title.isEmpty())
        icalcomponent_add_property(vevent, icalproperty_new_summary(title.constData()));
    if (!event.notes.isEmpty())
        icalcomponent_add_property(vevent,
                                   icalproperty_new_description(event.notes.toUtf8().constData()));
    icalcomponent_add_component(vevent, alarm);

    const icalendar::Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(),
                               icalproperty_new_prodid("-//Hourward//Hourward//EN"));
    icalcomponent_add_component(calendar.get(), vevent);

    // The `_r` variant returns a buffer the caller must free, so the bytes are copied first.
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    QByteArray bytes(text);
    icalmemory_free_buffer(text);
    return bytes;
}

} // namespace CalendarIcsWriter
