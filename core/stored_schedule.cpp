/*
 * Decodes stored JSON into choices and meetings, and answers with nothing when the top-level type
 * is wrong. Unparsable bytes take the same path, since Qt then returns a null document.
 */
#include "core/stored_schedule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace StoredSchedule {

std::optional<QHash<QString, bool>> choices(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    QHash<QString, bool> decoded;
    for (auto choice = object.constBegin(); choice != object.constEnd(); ++choice) {
        if (!choice.value().isBool()) {
            // One value of another type rejects the whole object, while an empty object is valid
            // and gives an empty hash.
            return std::nullopt;
        }
        decoded.insert(choice.key(), choice.value().toBool());
    }
    return decoded;
}

std::optional<QList<Meeting>> manualMeetings(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray()) {
        return std::nullopt;
    }
    return Meeting::listFromJson(document.array());
}

} // namespace StoredSchedule
