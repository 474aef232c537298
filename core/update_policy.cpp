#include "core/update_policy.h"

#include <algorithm>

namespace {

// Update work waits for anything starting within five minutes.
constexpr double nearLead = 300;

} // namespace

namespace UpdatePolicy {

bool shouldDefer(const QList<Meeting>& meetings, const QHash<QString, AlertRecord>& records,
                 bool overlayVisible, double now, double lead) {
    if (overlayVisible) {
        return true;
    }
    for (const Meeting& meeting : meetings) {
        if (meeting.cancelled || meeting.allDay) {
            continue;
        }
        // An update must not restart the program while the screen alert may be coming.
        const bool near = meeting.start - now <= std::max(nearLead, lead) && now <= meeting.end;
        if (!near) {
            continue;
        }
        const auto record = records.constFind(meeting.id);
        if (record == records.constEnd() || !record->acknowledged) {
            return true;
        }
    }
    return false;
}

} // namespace UpdatePolicy
