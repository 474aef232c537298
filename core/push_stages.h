#pragma once

#include <array>
#include <optional>
#include <span>

// When the phone is alerted about a meeting, as seconds before its start, earliest first. The
// desktop alerts it once, two minutes before; the user's server, which stays awake, ten and two
// minutes before.
namespace PushStages {

inline constexpr std::array<double, 1> desktop{120};
inline constexpr std::array<double, 2> server{600, 120};

// A stage whose time passed unsent (the sender was down) is still sent while the meeting has not
// started, unless a later stage is due within this many seconds.
inline constexpr double catchUpHorizon = 180;

// The stage (its index in `stages`) to send at `now` for a meeting starting at `start`: the latest
// one whose time has come, none once the meeting has started, and none while a later stage is
// due within the catch-up horizon (it will say the same, nearer the time). Earlier stages are
// passed over for good. The caller sends each stage at most once.
[[nodiscard]] std::optional<std::size_t> due(std::span<const double> stages, double start,
                                             double now);

} // namespace PushStages
