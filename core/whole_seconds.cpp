#include "core/whole_seconds.h"

#include <cmath>

std::optional<qint64> wholeSeconds(double seconds) {
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    const double whole = std::trunc(seconds);
    // 2^63 is exact as a double, and so is -2^63; the int64 range is [-2^63, 2^63).
    const double limit = std::ldexp(1.0, 63);
    if (whole < -limit || whole >= limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(whole);
}
