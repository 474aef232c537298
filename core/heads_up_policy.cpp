#include "core/heads_up_policy.h"

namespace HeadsUpPolicy {

bool due(const Meeting& meeting, double now, double lead, int minutes, const AlertRecord& record) {
    // With a lead of 60 and 5 minutes, this holds from 300 seconds ahead down to just over 60,
    // never at 60 itself.
    const double ahead = meeting.start - now;
    return minutes > 0 && !meeting.cancelled && !meeting.allDay && meeting.start < meeting.end &&
           !record.acknowledged && record.snoozedUntil <= now && ahead <= minutes * 60.0 &&
           ahead > lead;
}

} // namespace HeadsUpPolicy
