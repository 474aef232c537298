#include "app/shell/schedule_upload.h"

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

} // namespace ScheduleUpload
