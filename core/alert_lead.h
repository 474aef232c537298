#pragma once

// How long before a meeting's start the screen alert appears, in seconds: the leads Settings
// offers, and the one it falls back on.
namespace AlertLead {

inline constexpr int defaultSeconds = 60;

[[nodiscard]] constexpr bool offered(int seconds) {
    return seconds == 60 || seconds == 120 || seconds == 180 || seconds == 300 || seconds == 600;
}

// A stored value that is not one of the offered leads reads as the default, so a hand-edited
// settings file can never delay an alert past the start or bring it an hour early.
[[nodiscard]] constexpr int orDefault(int seconds) {
    return offered(seconds) ? seconds : defaultSeconds;
}

} // namespace AlertLead
