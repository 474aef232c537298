#pragma once

#include "agendafetch/tests/cache_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace agendafetch::testing {

// What a generated cache holds. The defaults make the caches the benchmark measures: plain items
// spread over the 30 days before and after `now` (about a quarter fall into the window) and every
// tenth item recurring with raw iCalendar data (weekly, daily and monthly rules, an exclusion and a
// moved instance each), half of those in LZFSE stored blocks.
struct GeneratedCacheOptions {
    int items = 1000;
    double now = 0;
    int recurringEvery = 10;
    // The zones of the recurring items, in turn. "Europe/Berlin" comes with its VTIMEZONE; a name
    // starting with "Custom/" comes with a made-up VTIMEZONE the zone database does not know; any
    // other name is left to the zone database.
    std::vector<std::string> zones = {"Europe/Berlin"};
    // Every seventh title and series name carries quotes, backslashes, control characters and
    // text beyond ASCII, so that the output's escaping is exercised.
    bool unusualText = false; // Series as calendar servers write them for long-running team
                              // meetings: every file defines
    // the time zones of several offices (VTIMEZONE), excludes a list of dates (EXDATE) and moves
    // several instances around the window (RECURRENCE-ID), with a long agenda and many attendees.
    bool richSeries = false;
};

[[nodiscard]] std::unique_ptr<CacheFixture> generated_cache(const GeneratedCacheOptions& options);

// A few dozen IANA zone names from around the world.
[[nodiscard]] std::vector<std::string> many_zone_names();

} // namespace agendafetch::testing
