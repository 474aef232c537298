#pragma once

#include "agendafetch/snapshot.h"
#include "agendafetch/value.h"

#include <optional>
#include <string>
#include <unordered_set>

namespace agendafetch {

inline constexpr int kBusyTimeoutMilliseconds = 5000;

struct ReadRequest {
    // Absolute path of the cache database; the default location under HOME when absent.
    std::optional<std::string> databasePath;
    // Calendar option ids ("fantastical:" and the calendar's identifier) whose meetings are left
    // out.
    std::unordered_set<std::string> excluded;
    // The moment of the read; the current time when absent.
    std::optional<double> now;
    // Threads that decode rows beside the calling one; one fewer than the machine's cores when
    // absent.
    std::optional<unsigned> helperThreads = std::nullopt;
};

// "Fantastical-8.fcdata" in the cache's Database folder of the application-group container under
// the home folder. Throws ReadError when there is no home folder.
[[nodiscard]] std::string default_database_path();

// The database path as a read-only SQLite file URI, percent-encoded.
[[nodiscard]] std::string read_only_file_uri(const std::string& absolutePath);

// Seconds since 1970 of an archived date (its "NS.time" counts from 2001). Throws RowError when it
// is no dictionary with a numeric "NS.time", or lies outside the years 1 to 9999.
[[nodiscard]] double event_date(const Value& date);

// Reads the cache once: its event calendars and the meetings of the calendar window. Throws
// ReadError.
[[nodiscard]] Snapshot read(const ReadRequest& request);

} // namespace agendafetch
