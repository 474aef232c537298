// Threads meeting in libical's shared table of built-in zones. Each thread walks every zone the
// table names, in its own order, looking it up and converting a time in it: the first use of a
// zone, on whichever thread comes first, is where libical used to rewrite the zone's names while
// another thread's lookup compared them. The sanitizer builds see such a race as a report; every
// build checks that the threads agree on each zone's offset.
#include "icalendar/zones.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace icalendar {
namespace {

constexpr int kThreads = 4;
// A time in every zone's table of changes, away from any switch of daylight saving time.
constexpr const char* kProbeTime = "20260115T120000";

std::vector<std::string> table_locations() {
    std::vector<std::string> names;
    icalarray* zones = icaltimezone_get_builtin_timezones();
    for (std::size_t index = 0; index < zones->num_elements; ++index) {
        const auto* zone = static_cast<icaltimezone*>(icalarray_element_at(zones, index));
        if (const char* location = icaltimezone_get_location(const_cast<icaltimezone*>(zone))) {
            names.emplace_back(location);
        }
    }
    return names;
}

// Seconds the zone is ahead of UTC at the probe time; "missing" when the lookup found nothing, its
// negative when the EXDATE's zone is not the one looked up.
constexpr int kMissing = 1 << 30;

// The offset, after reading an EXDATE in the same zone: libical looks its TZID up in the table too.
int offset_in(const std::string& name) {
    icaltimezone* zone = builtin_zone(name);
    const std::string exdate = "EXDATE;TZID=" + name + ":" + kProbeTime;
    icalproperty* exclusion = icalproperty_new_from_string(exdate.c_str());
    const icaltimetype excluded = excluded_time(exclusion);
    icalproperty_free(exclusion);
    if (excluded.zone != zone) {
        return -kMissing;
    }
    if (zone == nullptr) {
        return kMissing;
    }
    icaltimetype local = icaltime_from_string(kProbeTime);
    icaltimetype utc = local;
    icaltimezone_convert_time(&utc, zone, icaltimezone_get_utc_timezone());
    return static_cast<int>(icaltime_as_timet(local) - icaltime_as_timet(utc));
}

TEST(BuiltinZones, ThreadsLookingUpAndConvertingAtOnceAgreeOnEveryZone) {
    prepare_zones();
    std::vector<std::string> names = table_locations();
    ASSERT_GT(names.size(), 300U);
    // Names the table lacks: an old alias the zone database still has (libical appends it to the
    // table on its first lookup) and one nobody has.
    names.emplace_back("US/Eastern");
    names.emplace_back("Nowhere/Atlantis");
    names.emplace_back("/freeassociation.sourceforge.net/Europe/Berlin");

    std::vector<std::vector<int>> offsets(kThreads, std::vector<int>(names.size(), 0));
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&names, &found = offsets[thread], thread] {
            // Each thread from its own starting point, some backwards, so that first uses overlap
            // lookups all through the table.
            const std::size_t count = names.size();
            for (std::size_t step = 0; step < count; ++step) {
                const std::size_t shifted = (step + count * thread / kThreads) % count;
                const std::size_t index = thread % 2 == 0 ? shifted : count - 1 - shifted;
                found[index] = offset_in(names[index]);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    for (std::size_t index = 0; index < names.size(); ++index) {
        SCOPED_TRACE(names[index]);
        for (int thread = 1; thread < kThreads; ++thread) {
            EXPECT_EQ(offsets[thread][index], offsets[0][index]);
        }
    }
    const auto offset_of = [&](const std::string& name) {
        for (std::size_t index = 0; index < names.size(); ++index) {
            if (names[index] == name) {
                return offsets[0][index];
            }
        }
        return kMissing;
    };
    EXPECT_EQ(offset_of("Europe/Berlin"), 3600);
    EXPECT_EQ(offset_of("America/New_York"), -5 * 3600);
    EXPECT_EQ(offset_of("Asia/Kolkata"), 5 * 3600 + 1800);
    EXPECT_EQ(offset_of("US/Eastern"), -5 * 3600);
    EXPECT_EQ(offset_of("Nowhere/Atlantis"), kMissing);
    EXPECT_EQ(offset_of("/freeassociation.sourceforge.net/Europe/Berlin"), 3600);
}

TEST(BuiltinZones, ZonesComeLoadedSoLaterUseChangesNothingShared) {
    prepare_zones();
    icaltimezone* zone = builtin_zone("Pacific/Auckland");
    ASSERT_NE(zone, nullptr);
    const char* location = icaltimezone_get_location(zone);
    // Asking for the zone's definition would load it now if the lookup had not: its names would
    // be new strings.
    ASSERT_NE(icaltimezone_get_component(zone), nullptr);
    EXPECT_EQ(icaltimezone_get_location(zone), location);
    EXPECT_EQ(builtin_zone("Pacific/Auckland"), zone);
    EXPECT_EQ(builtin_zone("UTC"), icaltimezone_get_utc_timezone());
}

TEST(BuiltinZones, AfterLoadingEveryZoneNoLookupRewritesTheTable) {
    load_every_builtin_zone();
    icalarray* zones = icaltimezone_get_builtin_timezones();
    std::vector<const char*> locations;
    for (std::size_t index = 0; index < zones->num_elements; ++index) {
        locations.push_back(icaltimezone_get_location(
            static_cast<icaltimezone*>(icalarray_element_at(zones, index))));
    }
    for (std::size_t index = 0; index < locations.size(); ++index) {
        auto* zone = static_cast<icaltimezone*>(icalarray_element_at(zones, index));
        ASSERT_NE(icaltimezone_get_component(zone), nullptr);
        EXPECT_EQ(icaltimezone_get_location(zone), locations[index]);
    }
}

} // namespace
} // namespace icalendar
