#pragma once

#include "core/meeting.h"
#include "core/result.h"
#include "net/network_failure.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The records the user's server answers with. Decoding is strict about the types of the keys it
// knows (all required unless noted) and ignores keys it does not know.

// The server's report on itself.
struct ServerHealth {
    // The server holds a Pushover application token.
    bool configured = false;
    // Per calendar source a status text; "ok" means healthy.
    QMap<QString, QString> sources;
    // Present once the server holds a snapshot from this computer; only its presence matters.
    // May be missing or null in the reply.
    std::optional<double> snapshotAge;
    // Phone delivery status; "ok" means healthy.
    QString delivery;
    bool scheduler = false;
    // Calendar accounts connected to the server directly.
    qint64 directSources = 0;

    [[nodiscard]] bool operator==(const ServerHealth&) const = default;
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static Result<ServerHealth, NetworkFailure> fromJson(const QJsonValue& value);
    [[nodiscard]] static Result<ServerHealth, NetworkFailure> decode(const QByteArray& body);
};

// The answer to "state": the server's schedule, the meetings acknowledged on the phone, health.
struct ServerState {
    QList<Meeting> events;
    QStringList acknowledged;
    ServerHealth health;

    [[nodiscard]] bool operator==(const ServerState&) const = default;
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static Result<ServerState, NetworkFailure> fromJson(const QJsonValue& value);
    [[nodiscard]] static Result<ServerState, NetworkFailure> decode(const QByteArray& body);
};

// The answer to every POST. Callers count a decodable reply as success whatever `ok` says.
struct OKResponse {
    bool ok = false;

    [[nodiscard]] bool operator==(const OKResponse&) const = default;
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static Result<OKResponse, NetworkFailure> fromJson(const QJsonValue& value);
    [[nodiscard]] static Result<OKResponse, NetworkFailure> decode(const QByteArray& body);
};
