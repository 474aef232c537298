#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct icalcomponent_impl;
struct icalproperty_impl;
struct icaltimetype;
struct _icaltimezone; // NOLINT(bugprone-reserved-identifier): libical's own name

namespace agendafetch {

// Zone given to iCalendar times that carry none, whatever the machine's own zone.
inline constexpr std::string_view kFloatingZoneName = "Asia/Jerusalem";

struct IcalZoneFree {
    void operator()(_icaltimezone* zone) const;
};
using OwnedIcalZone = std::unique_ptr<_icaltimezone, IcalZoneFree>;

// The time zones of one iCalendar document. A TZID is looked up in the IANA database first and in
// the document's own VTIMEZONE components when the database does not know it; a TZID known to
// neither leaves the time without a zone. The first few dozen zones defined in documents are kept
// for the whole run, shared by every document that defines them alike.
class IcalZones {
public:
    explicit IcalZones(icalcomponent_impl* calendar);

    // The zone of a date-time property's value: UTC for a value written with "Z", its TZID's zone
    // when known, otherwise `fallback`. Throws RowError when the TZID's VTIMEZONE carries rules
    // that would take unbounded work to expand (anything but a yearly rule with at most one time of
    // day).
    [[nodiscard]] _icaltimezone* zone_of(icalproperty_impl* property, const icaltimetype& value,
                                         _icaltimezone* fallback) const;

    [[nodiscard]] static _icaltimezone* floating_zone();
    [[nodiscard]] static _icaltimezone* utc();

private:
    struct Definition {
        explicit Definition(icalcomponent_impl* definition) : component(definition) {}
        icalcomponent_impl* component;
        _icaltimezone* zone = nullptr;
        bool read = false;
    };

    // VTIMEZONE components by TZID, each read into a zone when first needed.
    mutable std::unordered_map<std::string, Definition> m_definitions;
    // Definitions past those the run keeps live as long as their document.
    mutable std::vector<OwnedIcalZone> m_owned;
};

// Seconds since 1970 of a wall-clock time in `zone` (a date counts from its midnight). Times after
// the year 2200 are taken as UTC: they lie far outside any window, and converting them would make
// the zone library work out every change of the zone up to then.
[[nodiscard]] double utc_seconds(const icaltimetype& local, _icaltimezone* zone);

// An instant as a UTC time.
[[nodiscard]] icaltimetype utc_time(double utcSeconds);

} // namespace agendafetch
