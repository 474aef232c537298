#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A calendar the user can exclude from reading. Identified by `id`: the local calendar store's own
// id, or "fantastical:" followed by Fantastical's calendar identifier.
struct CalendarOption {
    QString id;
    QString name;
    QString account;

    bool operator==(const CalendarOption&) const = default;

    QJsonObject toJson() const {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("name"), name},
                {QStringLiteral("account"), account}};
    }

    // All three keys are required text; unknown keys are ignored.
    static std::optional<CalendarOption> fromJson(const QJsonValue& value) {
        const QJsonObject object = value.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue account = object.value(QStringLiteral("account"));
        if (!value.isObject() || !id.isString() || !name.isString() || !account.isString())
            return std::nullopt;
        return CalendarOption{id.toString(), name.toString(), account.toString()};
    }
};
