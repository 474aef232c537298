#pragma once

#include "core/result.h"
#include "net/network_failure.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reads the members of one reply object strictly by type, the way every reply record decodes:
// known keys must hold the expected type (optional ones may be missing or null), unknown keys are
// ignored. The first problem is kept and later reads give empty values.
class NetworkJsonReader {
public:
    // `record` names the record in failure texts, e.g. "ServerState.health".
    NetworkJsonReader(const QJsonValue& value, QString record);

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

    [[nodiscard]] bool failed() const { return m_failure.has_value(); }
    [[nodiscard]] NetworkFailure failure() const;

    // The reply body parsed as JSON (any value), or the parser's complaint.
    [[nodiscard]] static Result<QJsonValue, NetworkFailure> parse(const QByteArray& body);

private:
    [[nodiscard]] std::optional<QJsonValue> read(const QString& key, bool required);

    QJsonObject m_object;
    QString m_record;
    std::optional<QString> m_failure;
};

// Decodes a reply body as `Record` with its fromJson.
template <typename Record>
[[nodiscard]] Result<Record, NetworkFailure> decodeNetworkReply(const QByteArray& body) {
    auto value = NetworkJsonReader::parse(body);
    if (!value)
        return value.error();
    return Record::fromJson(value.value());
}
