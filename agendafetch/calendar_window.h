#pragma once

namespace agendafetch {

// Seconds from 1970-01-01 to 2001-01-01 UTC, the origin of the cache's own dates.
inline constexpr double kAppleEpoch = 978'307'200;

// The span of accepted meeting starts around one moment, both ends included: a meeting that began
// up to two minutes ago still counts, and the next fourteen days are read.
struct CalendarWindow {
    static constexpr double kBack = 120;
    static constexpr double kAhead = 1'209'600;

    double now = 0;

    [[nodiscard]] double start() const { return now - kBack; }
    [[nodiscard]] double end() const { return now + kAhead; }
    [[nodiscard]] bool contains(double instant) const {
        return start() <= instant && instant <= end();
    }
};

} // namespace agendafetch
