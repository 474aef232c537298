/*
 * Converts an alert record to a JSON object and back. Reading is all or nothing: one missing or
 * wrongly typed required value rejects the whole record, and no default is filled in.
 */
#include "core/alert_record.h"

QJsonObject AlertRecord::toJson() const {
    QJsonObject object{
        {QStringLiteral("acknowledged"), acknowledged},
        {QStringLiteral("snoozedUntil"), snoozedUntil},
        {QStringLiteral("shownAt"), shownAt},
        {QStringLiteral("phoneSent"), phoneSent},
    };
    if (receipt) {
        object.insert(QStringLiteral("receipt"), *receipt);
    }
    return object;
}

std::optional<AlertRecord> AlertRecord::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue acknowledged = object.value(QLatin1String("acknowledged"));
    const QJsonValue snoozedUntil = object.value(QLatin1String("snoozedUntil"));
    const QJsonValue shownAt = object.value(QLatin1String("shownAt"));
    const QJsonValue phoneSent = object.value(QLatin1String("phoneSent"));
    const QJsonValue receipt = object.value(QLatin1String("receipt"));
    // A missing key reads as undefined and fails these tests too. Types are not converted, so a
    // number 1 for a flag is rejected.
    if (!acknowledged.isBool() || !snoozedUntil.isDouble() || !shownAt.isDouble() ||
        !phoneSent.isBool()) {
        return std::nullopt;
    }
    AlertRecord record;
    record.acknowledged = acknowledged.toBool();
    record.snoozedUntil = snoozedUntil.toDouble();
    record.shownAt = shownAt.toDouble();
    record.phoneSent = phoneSent.toBool();
    if (receipt.isString()) {
        record.receipt = receipt.toString();
    } else if (!receipt.isUndefined() && !receipt.isNull()) {
        return std::nullopt;
    }
    return record;
}
