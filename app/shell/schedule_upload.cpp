#include "app/shell/schedule_upload.h"

#include "core/meeting_selection.h"
#include "core/stored_schedule.h"

namespace ScheduleUpload {

QHash<QString, bool> overrides(const std::optional<QByteArray>& stored) {
    if (!stored)
        return {};
    return StoredSchedule::choices(*stored).value_or(QHash<QString, bool>{});
}

QList<Meeting> manualMeetings(const QString& stored) {
    return StoredSchedule::manualMeetings(stored.toUtf8()).value_or(QList<Meeting>{});
}

QList<Meeting> selected(const QList<Meeting>& snapshot, const QList<Meeting>& manual,
                        const QHash<QString, bool>& overrides) {
    QList<Meeting> kept;
    for (Meeting& meeting : MeetingSelection::deduplicated(snapshot + manual)) {
        if (MeetingSelection::includes(meeting, overrides))
            kept.append(std::move(meeting));
    }
    return kept;
}

} // namespace ScheduleUpload
