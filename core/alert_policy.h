#pragma once

#include "core/alert_record.h"
#include "core/meeting.h"

// The timing rules of the screen alert, the phone push and the snooze. Any NaN among the times
// makes a test false.
namespace AlertPolicy {

// Due from `lead` seconds before the start until two minutes after it, unless acknowledged or a
// snooze is still in force (a snooze ending exactly now no longer hides it).
[[nodiscard]] bool shouldShow(const Meeting& meeting, double now, double lead,
                              const AlertRecord& record);

// Due once, from two minutes before the start until two minutes after it.
[[nodiscard]] bool shouldPush(const Meeting& meeting, double now, const AlertRecord& record);

// Thirty seconds, cut short at the start when it is nearer, but never less than five.
[[nodiscard]] double snoozeUntil(double now, const Meeting& meeting);

} // namespace AlertPolicy
