#include "core/alert_policy.h"

#include "core/push_stages.h"

namespace {

// A meeting that began more than two minutes ago no longer alerts.
constexpr double startGrace = 120;
// The desktop alerts the phone at one stage.
constexpr double pushLead = PushStages::desktop.front();
constexpr double shortestSnooze = 5;
constexpr double longestSnooze = 30;

// Written as positive comparisons so that a NaN in any field makes the result false.
bool alertableWindow(const Meeting& meeting, double now) {
    return !meeting.cancelled && !meeting.allDay && meeting.start < meeting.end &&
           now - startGrace <= meeting.start;
}

} // namespace

namespace AlertPolicy {

bool shouldShow(const Meeting& meeting, double now, double lead, const AlertRecord& record) {
    return alertableWindow(meeting, now) && !record.acknowledged && meeting.start - now <= lead &&
           record.snoozedUntil <= now;
}

bool shouldPush(const Meeting& meeting, double now, const AlertRecord& record) {
    return alertableWindow(meeting, now) && meeting.start - now <= pushLead &&
           !record.acknowledged && !record.phoneSent;
}

double snoozeUntil(double now, const Meeting& meeting) {
    const double candidate =
        now + shortestSnooze <= meeting.start ? meeting.start : now + shortestSnooze;
    return candidate < now + longestSnooze ? candidate : now + longestSnooze;
}

} // namespace AlertPolicy
