/*
 * Decides from a meeting, its alert record and the current time whether an alert is due and when a
 * snooze ends. Nothing is stored here, so the caller keeps the record up to date.
 */
#include "core/alert_policy.h"

#include "core/phone_cadence.h"

namespace {

constexpr double shortestSnooze = 5;
constexpr double longestSnooze = 30;

} // namespace

namespace AlertPolicy {

bool shouldShow(const Meeting& meeting, double now, double lead, const AlertRecord& record) {
    // Written as positive comparisons so that a NaN in any field makes the result false.
    return meeting.eligible(now) && !record.acknowledged && meeting.start - now <= lead &&
           record.snoozedUntil <= now;
}

bool shouldPush(const Meeting& meeting, double now, const AlertRecord& record) {
    return PhoneCadence::dueStage(meeting, now, record.acknowledged, record.phoneSent ? 1 : 0,
                                  PhoneCadence::desktopStages)
        .has_value();
}

double snoozeUntil(double now, const Meeting& meeting) {
    // With now at 100, a start at 103 gives 105, a start at 120 gives 120, and a start at 200 is
    // capped at 130.
    const double candidate =
        now + shortestSnooze <= meeting.start ? meeting.start : now + shortestSnooze;
    return candidate < now + longestSnooze ? candidate : now + longestSnooze;
}

} // namespace AlertPolicy
