#pragma once

#include <QString>
#include <QTimeZone>

#include <optional>

// How long "Pause screen alerts" lasts. The pause is kept as one instant (the stored
// `pausedUntil`), so a pause "until I resume" is an instant no alert can reach.
enum class PauseChoice {
    fiveMinutes,
    oneHour,
    untilTomorrow,
    untilResumed,
};

namespace PauseChoices {

// The instant that stands for "until I resume": the last second of the year 9999, far beyond any
// meeting, and still an ordinary number in the settings file and in every JSON form.
inline constexpr double untilResumedInstant = 253402300799;

[[nodiscard]] QString key(PauseChoice choice);
[[nodiscard]] std::optional<PauseChoice> fromKey(const QString& key);

// When a pause chosen at `now` ends. "Until tomorrow" is the next 06:00 on the wall clock of
// `zone`, after `now`, whatever daylight saving does in between.
[[nodiscard]] double until(PauseChoice choice, double now, const QTimeZone& zone);

// A pause that lasts until the user resumes it (any instant at or past the stand-in).
[[nodiscard]] bool isIndefinite(double pausedUntil);

} // namespace PauseChoices
