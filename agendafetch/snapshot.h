#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace agendafetch {

// A calendar the snapshot offers for exclusion.
struct CalendarOption {
    // "fantastical:" and the calendar's identifier.
    std::string id;
    std::string name;
};

// What one read of the cache found, ready to be written.
struct Snapshot {
    // Each meeting's JSON object, sorted by start.
    std::vector<std::string> events;
    std::vector<CalendarOption> calendars;
    int skipped = 0;
    double checkedAt = 0;
    double cacheModifiedAt = 0;
};

// Takes the output piece by piece, in order; throws when it cannot pass a piece on.
using OutputSink = std::function<void(std::string_view)>;

// Writes the snapshot as one JSON object (keys "events", "calendars", "skipped", "checkedAt",
// "cacheModifiedAt"), ASCII only and without a trailing newline, in pieces of some tens of
// kilobytes. Throws InvalidJsonText, before anything is written, when a calendar's name is not
// UTF-8.
void write_snapshot(const Snapshot& snapshot, const OutputSink& output);

} // namespace agendafetch
