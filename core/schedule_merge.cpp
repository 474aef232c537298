/*
 * Builds the alert schedule by laying local meetings over a filtered server list. Both entry
 * points filter the server's meetings first and hand the rest to the same merge, where the local
 * record wins on an equal id. They differ in how they treat meetings read on a Mac and in the last
 * step: deduplication in one, a stable sort by start in the other.
 */
#include "core/schedule_merge.h"

#include "core/meeting_selection.h"

#include <algorithm>

namespace {

bool readOnAMac(const Meeting& meeting) {
    return meeting.source == QLatin1String("mac");
}

} // namespace

namespace ScheduleMerge {

QList<Meeting> merged(const QList<Meeting>& server, const QList<Meeting>& local) {
    QList<Meeting> result;
    // Maps an id to its index in the result. Entries are appended or replaced in place, never
    // removed or moved, so the stored indexes stay right.
    QHash<QString, qsizetype> position;
    result.reserve(server.size() + local.size());
    position.reserve(server.size() + local.size());
    for (const Meeting& meeting : server) {
        if (position.contains(meeting.id))
            continue;
        position.insert(meeting.id, result.size());
        result.append(meeting);
    }
    for (const Meeting& meeting : local) {
        const auto found = position.constFind(meeting.id);
        if (found != position.cend()) {
            // An id repeated within the local list also lands here, so its last record wins, while
            // among server records the first does.
            result[*found] = meeting;
        } else {
            position.insert(meeting.id, result.size());
            result.append(meeting);
        }
    }
    return result;
}

QList<Meeting> withServer(const QList<Meeting>& serverEvents, const QList<Meeting>& chosen,
                          const QHash<QString, bool>& overrides) {
    QList<Meeting> keep;
    for (const Meeting& meeting : serverEvents) {
        if (!readOnAMac(meeting) && MeetingSelection::includes(meeting, overrides))
            keep.append(meeting);
    }
    return MeetingSelection::deduplicated(merged(keep, chosen));
}

QList<Meeting> fallback(const QList<Meeting>& lastServerEvents, const QList<Meeting>& chosen,
                        const QHash<QString, bool>& overrides, bool fantasticalConnected) {
    QList<Meeting> standIns;
    for (const Meeting& meeting : lastServerEvents) {
        if (readOnAMac(meeting) && fantasticalConnected)
            continue;
        if (MeetingSelection::includes(meeting, overrides))
            standIns.append(meeting);
    }
    QList<Meeting> schedule = merged(standIns, chosen);
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const Meeting& a, const Meeting& b) { return a.start < b.start; });
    return schedule;
}

} // namespace ScheduleMerge
