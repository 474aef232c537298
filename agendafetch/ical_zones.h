#pragma once

#include <string_view>

struct icalcomponent_impl;
struct icalproperty_impl;
struct icaltimetype;
struct _icaltimezone;

namespace agendafetch {

// Zone given to iCalendar times that carry none, whatever the machine's own zone.
inline constexpr std::string_view kFloatingZoneName = "Asia/Jerusalem";

// The time zones of one iCalendar document. A TZID is looked up in the IANA database first and in
// the document's own VTIMEZONE components when the database does not know it; a TZID known to
// neither leaves the time without a zone.
class IcalZones {
public:
    // Throws RowError when a VTIMEZONE carries rules that would take unbounded work to expand
    // (anything but a yearly rule with at most one time of day).
    explicit IcalZones(icalcomponent_impl* calendar);

    // The zone of a date-time property's value: UTC for a value written with "Z", its TZID's zone
    // when known, otherwise `fallback`.
    [[nodiscard]] _icaltimezone* zone_of(icalproperty_impl* property, const icaltimetype& value,
                                         _icaltimezone* fallback) const;

    [[nodiscard]] static _icaltimezone* floating_zone();
    [[nodiscard]] static _icaltimezone* utc();

private:
    icalcomponent_impl* m_calendar;
};

// Seconds since 1970 of a wall-clock time in `zone` (a date counts from its midnight).
[[nodiscard]] double utc_seconds(const icaltimetype& local, _icaltimezone* zone);

// The wall-clock time in `zone` of an instant.
[[nodiscard]] icaltimetype local_time(double utcSeconds, _icaltimezone* zone);

} // namespace agendafetch
