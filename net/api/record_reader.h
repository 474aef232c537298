#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reads the members of one JSON record strictly by type, the way every record of the server
// protocol and of Pushover decodes: known keys must hold the expected type (optional ones may be
// missing or null), unknown keys are ignored. The first problem is kept and later reads give
// empty values.
class RecordReader {
public:
    // `record` names the record in problem texts, e.g. "ServerState.health".
    RecordReader(const QJsonValue& value, QString record);

    [[nodiscard]] bool boolean(const QString& key);
    // A JSON number with no fraction that fits 64 bits.
    [[nodiscard]] qint64 integer(const QString& key);
    [[nodiscard]] QString text(const QString& key);
    [[nodiscard]] std::optional<double> optionalNumber(const QString& key);
    [[nodiscard]] std::optional<QString> optionalText(const QString& key);
    // Present and not null; its type is the caller's to check.
    [[nodiscard]] QJsonValue member(const QString& key);

    // Records a problem with `key` found by the caller.
    void fail(const QString& key, const QString& problem);

    [[nodiscard]] bool failed() const { return m_problem.has_value(); }
    // What was wrong, for developers and logs; empty before any problem.
    [[nodiscard]] QString problem() const { return m_problem.value_or(QString()); }

    // A body parsed as JSON (any value), or the parser's complaint.
    [[nodiscard]] static Result<QJsonValue, QString> parse(const QByteArray& body);

private:
    [[nodiscard]] std::optional<QJsonValue> read(const QString& key, bool required);

    QJsonObject m_object;
    QString m_record;
    std::optional<QString> m_problem;
};

// Decodes a body as `Record` with its fromJson (which gives the record or a problem text).
template <typename Record>
[[nodiscard]] Result<Record, QString> decodeRecord(const QByteArray& body) {
    auto value = RecordReader::parse(body);
    if (!value)
        return value.error();
    return Record::fromJson(value.value());
}
