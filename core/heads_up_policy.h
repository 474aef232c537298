#pragma once

#include "core/alert_record.h"
#include "core/meeting.h"

// When the desktop notification that comes before the screen alert is due.
namespace HeadsUpPolicy {

// From `minutes` before the start until the screen alert (`lead` seconds before the start) takes
// over, for a meeting that may alert and was neither acknowledged nor snoozed past now. With
// `minutes` of 0, or not more than the lead, there is no heads-up.
[[nodiscard]] bool due(const Meeting& meeting, double now, double lead, int minutes,
                       const AlertRecord& record);

} // namespace HeadsUpPolicy
