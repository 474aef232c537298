/*
 * Both readers turn a failed decode into an empty container, so a caller cannot tell damaged data
 * from absent data.
 */
#include "app/shell/schedule_upload.h"

#include "core/stored_schedule.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ScheduleUpload {

QHash<QString, bool> overrides(const std::optional<QByteArray>& stored) {
    if (!stored)
        return {};
    return StoredSchedule::choices(*stored).value_or(QHash<QString, bool>{});
}

QList<Meeting> manualMeetings(const QString& stored) {
    return StoredSchedule::manualMeetings(stored.toUtf8()).value_or(QList<Meeting>{});
}

QByteArray body(const QList<Meeting>& meetings) {
    // The "events" key is there even for an empty list of meetings.
    const QJsonObject upload{{QStringLiteral("events"), Meeting::toJsonArray(meetings)}};
    return QJsonDocument(upload).toJson(QJsonDocument::Compact);
}

} // namespace ScheduleUpload
