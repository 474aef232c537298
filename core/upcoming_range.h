#pragma once

// The agenda's look-ahead: the ranges it offers, in hours, and the one it falls back on.
namespace UpcomingRange {

inline constexpr int defaultHours = 168;

[[nodiscard]] constexpr bool offered(int hours) {
    return hours == 24 || hours == 168 || hours == 336;
}

// A stored value that is not one of the offered ranges reads as the default.
[[nodiscard]] constexpr int orDefault(int hours) {
    return offered(hours) ? hours : defaultHours;
}

} // namespace UpcomingRange
