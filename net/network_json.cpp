/*
 * Turns a reply body into a JSON value, then reads that value's members one at a time, checking
 * the type of each. The typed readers fetch through `read`, which gives nothing once a failure is
 * stored, so a record can read its members in a row and check `failed` once at the end. Until that
 * check passes, a 0, false or empty string may only stand in for a value that was not read.
 */
#include "net/network_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

NetworkJsonReader::NetworkJsonReader(const QJsonValue& value, QString record)
    : m_object(value.toObject()), m_record(std::move(record)) {
    // `toObject` turns a non-object into an empty object, so without this a record with only
    // optional keys would decode from an array.
    if (!value.isObject())
        m_failure = QStringLiteral("%1: expected an object").arg(m_record);
}

std::optional<QJsonValue> NetworkJsonReader::read(const QString& key, bool required) {
    if (m_failure)
        return std::nullopt;
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            fail(key, QStringLiteral("missing"));
        return std::nullopt;
    }
    return value;
}

void NetworkJsonReader::fail(const QString& key, const QString& problem) {
    if (!m_failure)
        m_failure = QStringLiteral("%1.%2: %3").arg(m_record, key, problem);
}

bool NetworkJsonReader::boolean(const QString& key) {
    const auto value = read(key, true);
    if (!value)
        return false;
    if (!value->isBool()) {
        fail(key, QStringLiteral("expected a boolean"));
        return false;
    }
    return value->toBool();
}

qint64 NetworkJsonReader::integer(const QString& key) {
    const auto value = read(key, true);
    if (!value)
        return 0;
    const double number = value->toDouble(NAN);
    // 2^63 is exactly representable; anything from there on does not fit.
    constexpr double limit = 9223372036854775808.0;
    // The range is tested before the cast because converting a double outside it is undefined. 2.0
    // passes as 2, 2.5 fails on its fraction, and -2^63 itself still fits.
    if (!value->isDouble() || std::trunc(number) != number || number < -limit || number >= limit) {
        fail(key, QStringLiteral("expected an integer"));
        return 0;
    }
    return static_cast<qint64>(number);
}

QString NetworkJsonReader::text(const QString& key) {
    const auto value = read(key, true);
    if (!value)
        return QString();
    if (!value->isString()) {
        fail(key, QStringLiteral("expected a string"));
        return QString();
    }
    return value->toString();
}

std::optional<double> NetworkJsonReader::optionalNumber(const QString& key) {
    const auto value = read(key, false);
    if (!value)
        return std::nullopt;
    if (!value->isDouble()) {
        fail(key, QStringLiteral("expected a number"));
        return std::nullopt;
    }
    return value->toDouble();
}

std::optional<QString> NetworkJsonReader::optionalText(const QString& key) {
    const auto value = read(key, false);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        fail(key, QStringLiteral("expected a string"));
        return std::nullopt;
    }
    return value->toString();
}

QJsonValue NetworkJsonReader::member(const QString& key) {
    return read(key, true).value_or(QJsonValue());
}

NetworkFailure NetworkJsonReader::failure() const {
    // Meaningful only after `failed` returns true; otherwise the failure carries an empty text.
    return NetworkFailure::decoding(m_failure.value_or(QString()));
}

Result<QJsonValue, NetworkFailure> NetworkJsonReader::parse(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return NetworkFailure::decoding(
            QStringLiteral("The reply is not valid JSON (%1 at offset %2).")
                .arg(error.errorString())
                .arg(error.offset));
    // An array also passes here; the reader's constructor rejects it when a record needs an
    // object.
    if (document.isObject())
        return QJsonValue(document.object());
    return QJsonValue(document.array());
}
