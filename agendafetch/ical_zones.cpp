#include "agendafetch/ical_zones.h"

#include "agendafetch/failure.h"
#include "icalendar/rule_cost.h"
#include "icalendar/zones.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace agendafetch {

namespace {

// Only names shaped like IANA zone names ("Area/Location", letters, digits, "_", "-", "+") reach
// the database lookup, which turns them into file paths.
bool is_zone_name(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/') {
        return false;
    }
    char previous = '/';
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '+' || c == '/';
        if (!plain || (c == '/' && previous == '/')) {
            return false;
        }
        previous = c;
    }
    return true;
}

// Zones of the database go through the shared discipline: the library's table of them is not safe
// to search while another thread's first use of a zone rewrites it.
icaltimezone* database_zone(std::string_view name) {
    return is_zone_name(name) ? icalendar::builtin_zone(name) : nullptr;
}

// The library works out a zone's changes from the onset of each rule, and Exchange writes onsets
// in 1601: four centuries of steps before the first one that matters. A yearly rule that runs
// every year without a count or an end before 1970 gives the same changes from 1970 on, so its
// onset moves there.
void start_rules_by_1970(icalcomponent* definition) {
    for (icalcomponent* part = icalcomponent_get_first_component(definition, ICAL_ANY_COMPONENT);
         part != nullptr; part = icalcomponent_get_next_component(definition, ICAL_ANY_COMPONENT)) {
        icalproperty* onset = icalcomponent_get_first_property(part, ICAL_DTSTART_PROPERTY);
        icalproperty* ruleProperty = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY);
        if (onset == nullptr || ruleProperty == nullptr ||
            icalcomponent_count_properties(part, ICAL_RRULE_PROPERTY) != 1) {
            continue;
        }
        const icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
        icaltimetype start = icalproperty_get_dtstart(onset);
        const bool endsEarly = !icaltime_is_null_time(rule.until) && rule.until.year < 1970;
        if (start.year >= 1970 || rule.interval > 1 || rule.count != 0 || endsEarly) {
            continue;
        }
        start.year = 1970;
        start.day = std::min(start.day, 28);
        icalproperty_set_dtstart(onset, start);
    }
}

struct BufferFree {
    void operator()(char* buffer) const { icalmemory_free_buffer(buffer); }
};

constexpr std::size_t kSharedZoneLimit = 64;
constexpr int kLatestConvertedYear = 2200;

OwnedIcalZone new_zone(icalcomponent* definition) {
    if (!icalendar::zone_rules_bounded(definition)) {
        throw RowError();
    }
    icalcomponent* copy = icalcomponent_new_clone(definition);
    start_rules_by_1970(copy);
    OwnedIcalZone zone(icaltimezone_new());
    if (icaltimezone_set_component(zone.get(), copy) == 0) {
        icalcomponent_free(copy);
        zone.reset();
    }
    return zone;
}

// Zones defined by VTIMEZONE components, by their whole text: the items of one calendar repeat the
// same few definitions, and each costs the library a walk through its changes. Past the limit a
// zone goes to `owned` instead, so a cache of distinct definitions cannot pile them up.
icaltimezone* defined_zone(icalcomponent* definition, std::vector<OwnedIcalZone>& owned) {
    static std::mutex guard;
    static std::unordered_map<std::string, OwnedIcalZone> shared;
    const std::unique_ptr<char, BufferFree> text(icalcomponent_as_ical_string_r(definition));
    std::string key = text ? std::string(text.get()) : std::string();
    const std::lock_guard lock(guard);
    if (const auto known = shared.find(key); known != shared.end()) {
        return known->second.get();
    }
    OwnedIcalZone zone = new_zone(definition);
    icaltimezone* result = zone.get();
    if (shared.size() < kSharedZoneLimit) {
        shared.emplace(std::move(key), std::move(zone));
    } else if (zone) {
        owned.push_back(std::move(zone));
    }
    return result;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

} // namespace

void IcalZoneFree::operator()(icaltimezone* zone) const {
    icaltimezone_free(zone, 1);
}

IcalZones::IcalZones(icalcomponent* calendar) {
    for (icalcomponent* definition =
             icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
         definition != nullptr;
         definition = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty* id = icalcomponent_get_first_property(definition, ICAL_TZID_PROPERTY);
        if (const char* tzid = id != nullptr ? icalproperty_get_tzid(id) : nullptr) {
            m_definitions.try_emplace(tzid, definition);
        }
    }
}

icaltimezone* IcalZones::zone_of(icalproperty* property, const icaltimetype& value,
                                 icaltimezone* fallback) const {
    if (icaltime_is_utc(value)) {
        return utc();
    }
    const icalparameter* parameter =
        icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char* tzid = parameter != nullptr ? icalparameter_get_tzid(parameter) : nullptr;
    if (tzid == nullptr) {
        return fallback;
    }
    const std::string_view name(tzid);
    if (name == "UTC" || name == "GMT" || name == "Etc/UTC") {
        return utc();
    }
    if (icaltimezone* known = database_zone(name)) {
        return known;
    }
    // The document's own definition is read only when the database does not know the name, as
    // most documents carry definitions of zones the database has.
    const auto definition = m_definitions.find(std::string(name));
    if (definition == m_definitions.end()) {
        return fallback;
    }
    if (definition->second.zone == nullptr && !definition->second.read) {
        definition->second.zone = defined_zone(definition->second.component, m_owned);
        definition->second.read = true;
    }
    return definition->second.zone != nullptr ? definition->second.zone : fallback;
}

icaltimezone* IcalZones::floating_zone() {
    static icaltimezone* const zone = icalendar::builtin_zone(kFloatingZoneName);
    return zone != nullptr ? zone : utc();
}

icaltimezone* IcalZones::utc() {
    return icaltimezone_get_utc_timezone();
}

double utc_seconds(const icaltimetype& local, icaltimezone* zone) {
    icaltimetype converted = local;
    converted.zone = nullptr;
    if (local.is_date) {
        converted.is_date = 0;
        converted.hour = 0;
        converted.minute = 0;
        converted.second = 0;
    }
    if (zone != nullptr && zone != IcalZones::utc() && converted.year <= kLatestConvertedYear) {
        icaltimezone_convert_time(&converted, zone, IcalZones::utc());
    }
    const std::int64_t days =
        days_from_civil(converted.year, static_cast<unsigned>(converted.month),
                        static_cast<unsigned>(converted.day));
    return static_cast<double>(days) * 86400.0 + converted.hour * 3600.0 + converted.minute * 60.0 +
           converted.second;
}

icaltimetype utc_time(double utcSeconds) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(utcSeconds), 0, IcalZones::utc());
}

} // namespace agendafetch
