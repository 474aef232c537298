/*
 * Turns stored JSON into meetings and choices, picks the meetings that may alert, and encodes them
 * for upload. The functions share no state: the results of overrides and manualMeetings feed
 * selected, whose list goes to body.
 */
#include "app/shell/schedule_upload.h"

#include "core/meeting_selection.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ScheduleUpload {

QHash<QString, bool> overrides(const std::optional<QByteArray>& stored) {
    if (!stored)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*stored);
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    QHash<QString, bool> choices;
    // One value that is not a boolean discards the whole set: {"a": true, "b": 1} gives no
    // choices, not just the one for "a".
    for (auto choice = object.constBegin(); choice != object.constEnd(); ++choice) {
        if (!choice.value().isBool())
            return {};
        choices.insert(choice.key(), choice.value().toBool());
    }
    return choices;
}

QList<Meeting> manualMeetings(const QString& stored) {
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isArray())
        return {};
    return Meeting::listFromJson(document.array()).value_or(QList<Meeting>{});
}

QList<Meeting> selected(const QList<Meeting>& snapshot, const QList<Meeting>& manual,
                        const QHash<QString, bool>& overrides) {
    QList<Meeting> kept;
    // The loop owns the temporary deduplicated list, so meetings can be moved out of it without
    // touching the caller's lists.
    for (Meeting& meeting : MeetingSelection::deduplicated(snapshot + manual)) {
        if (MeetingSelection::includes(meeting, overrides))
            kept.append(std::move(meeting));
    }
    return kept;
}

QByteArray body(const QList<Meeting>& meetings) {
    const QJsonObject upload{{QStringLiteral("events"), Meeting::toJsonArray(meetings)}};
    return QJsonDocument(upload).toJson(QJsonDocument::Compact);
}

} // namespace ScheduleUpload
