/*
 * Takes typed values out of one JSON object and remembers the first thing that went wrong. The
 * typed getters go through `read`, which gives nothing once a problem is set, so a caller can read
 * several members in a row and check `failed()` once afterwards. The values are only meaningful
 * when that check passes, because a failed read gives false, 0 or an empty value.
 */
#include "net/api/record_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

// A value of another type becomes an empty object here, and the problem set at once keeps later
// reads from reporting missing keys instead. The text uses `m_record` because `record` has already
// been moved from.
RecordReader::RecordReader(const QJsonValue& value, QString record)
    : m_object(value.toObject()), m_record(std::move(record)) {
    if (!value.isObject())
        m_problem = QStringLiteral("%1: expected an object").arg(m_record);
}

std::optional<QJsonValue> RecordReader::read(const QString& key, bool required) {
    if (m_problem)
        return std::nullopt;
    const QJsonValue value = m_object.value(key);
    // A key set to null counts as missing: an error if required, otherwise simply absent.
    if (value.isUndefined() || value.isNull()) {
        if (required)
            fail(key, QStringLiteral("missing"));
        return std::nullopt;
    }
    return value;
}

void RecordReader::fail(const QString& key, const QString& problem) {
    // Gives texts such as "AckRequest.id: missing". A later problem never replaces the first.
    if (!m_problem)
        m_problem = QStringLiteral("%1.%2: %3").arg(m_record, key, problem);
}

bool RecordReader::boolean(const QString& key) {
    const auto value = read(key, true);
    if (!value)
        return false;
    if (!value->isBool()) {
        fail(key, QStringLiteral("expected a boolean"));
        return false;
    }
    return value->toBool();
}

qint64 RecordReader::integer(const QString& key) {
    const auto value = read(key, true);
    if (!value)
        return 0;
    const double number = value->toDouble(NAN);
    // 2^63 is exactly representable; anything from there on does not fit.
    constexpr double limit = 9223372036854775808.0;
    // 5.0 passes and 5.5 does not. The lower bound is inclusive and the upper exclusive, since
    // -2^63 fits and 2^63 does not; converting a double outside that range would be undefined
    // behaviour.
    if (!value->isDouble() || std::trunc(number) != number || number < -limit || number >= limit) {
        fail(key, QStringLiteral("expected an integer"));
        return 0;
    }
    return static_cast<qint64>(number);
}

QString RecordReader::text(const QString& key) {
    const auto value = read(key, true);
    if (!value)
        return QString();
    if (!value->isString()) {
        fail(key, QStringLiteral("expected a string"));
        return QString();
    }
    return value->toString();
}

std::optional<double> RecordReader::optionalNumber(const QString& key) {
    const auto value = read(key, false);
    if (!value)
        return std::nullopt;
    if (!value->isDouble()) {
        fail(key, QStringLiteral("expected a number"));
        return std::nullopt;
    }
    return value->toDouble();
}

std::optional<QString> RecordReader::optionalText(const QString& key) {
    const auto value = read(key, false);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        fail(key, QStringLiteral("expected a string"));
        return std::nullopt;
    }
    return value->toString();
}

QJsonValue RecordReader::member(const QString& key) {
    // On failure the caller gets a JSON null, so `failed()` must be asked before the type is
    // judged.
    return read(key, true).value_or(QJsonValue());
}

Result<QJsonValue, QString> RecordReader::parse(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("The body is not valid JSON (%1 at offset %2).")
            .arg(error.errorString())
            .arg(error.offset);
    if (document.isObject())
        return QJsonValue(document.object());
    // A top-level array parses without complaint here; it is the reader's constructor that refuses
    // it where a record is expected.
    return QJsonValue(document.array());
}
