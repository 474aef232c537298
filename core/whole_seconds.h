#pragma once

#include <QtGlobal>

#include <optional>

// A time truncated toward zero to whole seconds (12.9 → 12, -0.5 → 0, -1.5 → -1); absent when the
// value is not finite or its whole part does not fit a signed 64-bit integer, so that no caller
// ever converts such a value.
[[nodiscard]] std::optional<qint64> wholeSeconds(double seconds);
