#pragma once

#include "core/meeting.h"

#include <QString>

#include <optional>

// The lengths a snooze may have: the alert's own button, and the menu beside it.
enum class SnoozeChoice {
    thirtySeconds,
    oneMinute,
    fiveMinutes,
    whenItStarts,
};

namespace SnoozeChoices {

// The menu's words for a choice, and back ("30s", "1m", "5m", "start" cross the QML boundary).
[[nodiscard]] QString key(SnoozeChoice choice);
[[nodiscard]] std::optional<SnoozeChoice> fromKey(const QString& key);

// "When it starts" only makes sense while the start is more than 30 seconds away: nearer, the
// alert's own 30-second snooze already ends at the start.
[[nodiscard]] bool offered(SnoozeChoice choice, double now, const Meeting& meeting);

// Until when the alert stays hidden. The 30-second choice is the alert's standing rule; every
// other choice lasts its length but never past two minutes after the start (when the alert's
// window ends anyway) and never less than five seconds, so a snooze can neither hide a meeting
// for good nor make the alert flicker.
[[nodiscard]] double until(SnoozeChoice choice, double now, const Meeting& meeting);

} // namespace SnoozeChoices
