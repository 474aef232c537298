#include "icalendar/zones.h"

#include <libical/ical.h>

#include <string>
#include <unordered_map>

namespace icalendar {

namespace {

std::mutex& zone_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Steps one daily rule once: the first recurrence iterator loads the calendar data the rule
// expander relies on.
void warm_up_recurrences() {
    const icalrecurrencetype rule = icalrecurrencetype_from_string("FREQ=DAILY;COUNT=2");
    const icaltimetype start = icaltime_from_string("20260101T090000");
    if (icalrecur_iterator* iterator = icalrecur_iterator_new(rule, start)) {
        (void)icalrecur_iterator_next(iterator);
        icalrecur_iterator_free(iterator);
    }
}

void prepare_once() {
    const std::lock_guard lock(zone_mutex());
    (void)icaltimezone_get_builtin_timezones();
    (void)icaltimezone_get_utc_timezone();
    warm_up_recurrences();
}

// Lookups by name, including the misses: libical's own lookup walks the whole table, and a miss
// reads the zone database's folder each time.
std::unordered_map<std::string, icaltimezone*>& found_zones() {
    static std::unordered_map<std::string, icaltimezone*> found;
    return found;
}

} // namespace

void prepare_zones() {
    static std::once_flag prepared;
    std::call_once(prepared, prepare_once);
}

std::unique_lock<std::mutex> lock_zones() {
    return std::unique_lock(zone_mutex());
}

icaltimezone* builtin_zone_locked(std::string_view tzid,
                                  [[maybe_unused]] const std::unique_lock<std::mutex>& held) {
    const std::string key(tzid);
    auto& found = found_zones();
    if (const auto known = found.find(key); known != found.end()) {
        return known->second;
    }
    icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(key.c_str());
    if (zone == nullptr) {
        zone = icaltimezone_get_builtin_timezone(key.c_str());
    }
    // Loading now, under the lock, is what keeps libical from loading it later on whichever
    // thread first converts a time in it, rewriting its names under a concurrent lookup.
    if (zone != nullptr && icaltimezone_get_component(zone) == nullptr &&
        zone != icaltimezone_get_utc_timezone()) {
        zone = nullptr;
    }
    found.emplace(key, zone);
    return zone;
}

icaltimezone* builtin_zone(std::string_view tzid) {
    const auto held = lock_zones();
    return builtin_zone_locked(tzid, held);
}

void load_every_builtin_zone() {
    prepare_zones();
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        const auto held = lock_zones();
        icalarray* zones = icaltimezone_get_builtin_timezones();
        for (std::size_t index = 0; index < zones->num_elements; ++index)
            (void)icaltimezone_get_component(
                static_cast<icaltimezone*>(icalarray_element_at(zones, index)));
    });
}

icaltimetype excluded_time(icalproperty* exdate) {
    const auto held = lock_zones();
    return icalproperty_get_exdate(exdate);
}

} // namespace icalendar
