#pragma once

#include "core/result.h"
#include "net/network_failure.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The records Pushover answers with; strict about the keys read, blind to all others.

// The answer to a message.
struct PushResponse {
    // 1 when the service accepted the message.
    qint64 status = 0;
    // The receipt of an emergency-priority message; may be missing or null.
    std::optional<QString> receipt;

    [[nodiscard]] bool operator==(const PushResponse&) const = default;
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static Result<PushResponse, NetworkFailure> fromJson(const QJsonValue& value);
    [[nodiscard]] static Result<PushResponse, NetworkFailure> decode(const QByteArray& body);
};

// The answer to a receipt query.
struct ReceiptResponse {
    // 1 when the query succeeded.
    qint64 status = 0;
    // Non-zero once the user acknowledged the alert on the phone.
    qint64 acknowledged = 0;
    // Non-zero once the emergency repetition ended unacknowledged.
    qint64 expired = 0;

    [[nodiscard]] bool operator==(const ReceiptResponse&) const = default;
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static Result<ReceiptResponse, NetworkFailure> fromJson(const QJsonValue& value);
    [[nodiscard]] static Result<ReceiptResponse, NetworkFailure> decode(const QByteArray& body);
};
