#pragma once

#include "core/meeting.h"
#include "core/result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The bodies the desktop sends to its server, encoded by the desktop and decoded by the server.
// Decoding is as strict as the replies' (types of known keys, unknown keys ignored) and also holds
// each value to what the desktop itself would send; a failure is a short text naming the key.

// "snapshot": the meetings one computer selected for alerts; none clears that computer's part.
struct SnapshotRequest {
    QList<Meeting> events;

    [[nodiscard]] bool operator==(const SnapshotRequest&) const = default;
    [[nodiscard]] QByteArray encode() const;
    [[nodiscard]] static Result<SnapshotRequest, QString> fromJson(const QJsonValue& value);
    [[nodiscard]] static Result<SnapshotRequest, QString> decode(const QByteArray& body);
};

// "ack": a meeting acknowledged on a computer.
struct AckRequest {
    QString id;

    [[nodiscard]] bool operator==(const AckRequest&) const = default;
    [[nodiscard]] QByteArray encode() const;
    [[nodiscard]] static Result<AckRequest, QString> fromJson(const QJsonValue& value);
    [[nodiscard]] static Result<AckRequest, QString> decode(const QByteArray& body);
};

// "test": a test message to the phone, sent by the server. The body is an empty object.
struct TestRequest {
    [[nodiscard]] bool operator==(const TestRequest&) const = default;
    [[nodiscard]] QByteArray encode() const;
    [[nodiscard]] static Result<TestRequest, QString> fromJson(const QJsonValue& value);
    [[nodiscard]] static Result<TestRequest, QString> decode(const QByteArray& body);
};

// "pushover": the phone service's credentials handed to the server, which then alerts the phone
// itself. Both are exactly 30 characters, as the desktop hands them over.
struct PushoverHandOver {
    QString user;
    QString token;

    [[nodiscard]] bool operator==(const PushoverHandOver&) const = default;
    [[nodiscard]] QByteArray encode() const;
    [[nodiscard]] static Result<PushoverHandOver, QString> fromJson(const QJsonValue& value);
    [[nodiscard]] static Result<PushoverHandOver, QString> decode(const QByteArray& body);
};

// The server's answer to a request it refuses: {"error": "<one line>"}.
struct ErrorReply {
    QString error;

    [[nodiscard]] bool operator==(const ErrorReply&) const = default;
    [[nodiscard]] QByteArray encode() const;
    [[nodiscard]] static Result<ErrorReply, QString> fromJson(const QJsonValue& value);
    [[nodiscard]] static Result<ErrorReply, QString> decode(const QByteArray& body);
};
