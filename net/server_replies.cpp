/*
 * Turns the server's replies from JSON into typed records and back. Each fromJson reads its keys
 * through one NetworkJsonReader and hands out the record only if that reader has not failed by the
 * end, so a half-filled record never leaves. ServerState nests a ServerHealth, which decodes
 * itself with a reader of its own; the decode functions pass raw reply bytes to the shared
 * decodeNetworkReply. The key spellings in a toJson and its fromJson must agree, or a record no
 * longer survives the round trip.
 */
#include "net/server_replies.h"

#include "net/network_json.h"

#include <QJsonArray>

QJsonObject ServerHealth::toJson() const {
    QJsonObject sourcesObject;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it)
        sourcesObject.insert(it.key(), it.value());
    QJsonObject object{{"configured", configured},
                       {"sources", sourcesObject},
                       {"delivery", delivery},
                       {"scheduler", scheduler},
                       {"directSources", directSources}};
    // An absent age leaves the key out rather than writing null; fromJson turns that back into an
    // empty optional.
    if (snapshotAge)
        object.insert(QStringLiteral("snapshotAge"), *snapshotAge);
    return object;
}

Result<ServerHealth, NetworkFailure> ServerHealth::fromJson(const QJsonValue& value) {
    NetworkJsonReader reader(value, QStringLiteral("ServerHealth"));
    ServerHealth health;
    health.configured = reader.boolean(QStringLiteral("configured"));
    const QJsonValue sources = reader.member(QStringLiteral("sources"));
    // The type is tested only while the reader is still good, so an earlier failure is not
    // followed by a second complaint.
    if (!reader.failed() && !sources.isObject())
        reader.fail(QStringLiteral("sources"), QStringLiteral("expected an object"));
    const QJsonObject sourcesObject = sources.toObject();
    // A value that is no object became an empty one above, leaving nothing to visit. One status
    // that is not a string, as in {"a": 3}, ends the loop and fails the whole record, including
    // the entry inserted on that pass.
    for (auto it = sourcesObject.begin(); !reader.failed() && it != sourcesObject.end(); ++it) {
        if (!it.value().isString())
            reader.fail(QStringLiteral("sources"), QStringLiteral("expected string values"));
        health.sources.insert(it.key(), it.value().toString());
    }
    health.snapshotAge = reader.optionalNumber(QStringLiteral("snapshotAge"));
    health.delivery = reader.text(QStringLiteral("delivery"));
    health.scheduler = reader.boolean(QStringLiteral("scheduler"));
    health.directSources = reader.integer(QStringLiteral("directSources"));
    if (reader.failed())
        return reader.failure();
    return health;
}

Result<ServerHealth, NetworkFailure> ServerHealth::decode(const QByteArray& body) {
    return decodeNetworkReply<ServerHealth>(body);
}

QJsonObject ServerState::toJson() const {
    return QJsonObject{{"events", Meeting::toJsonArray(events)},
                       {"acknowledged", QJsonArray::fromStringList(acknowledged)},
                       {"health", health.toJson()}};
}

Result<ServerState, NetworkFailure> ServerState::fromJson(const QJsonValue& value) {
    NetworkJsonReader reader(value, QStringLiteral("ServerState"));
    ServerState state;
    const QJsonValue events = reader.member(QStringLiteral("events"));
    if (!reader.failed()) {
        // Whatever made the list undecodable, the caller gets a single failure on "events".
        if (auto meetings = Meeting::listFromJson(events))
            state.events = std::move(*meetings);
        else
            reader.fail(QStringLiteral("events"), QStringLiteral("expected meeting records"));
    }
    const QJsonValue acknowledged = reader.member(QStringLiteral("acknowledged"));
    if (!reader.failed() && !acknowledged.isArray())
        reader.fail(QStringLiteral("acknowledged"), QStringLiteral("expected an array"));
    // toArray() yields an empty array for any other type, so a failed check above skips the loop.
    for (const QJsonValue id : acknowledged.toArray()) {
        if (!id.isString())
            reader.fail(QStringLiteral("acknowledged"), QStringLiteral("expected strings"));
        state.acknowledged.append(id.toString());
    }
    const QJsonValue health = reader.member(QStringLiteral("health"));
    // Must come before health is decoded; otherwise a bad list could be hidden behind a complaint
    // about health.
    if (reader.failed())
        return reader.failure();
    auto decodedHealth = ServerHealth::fromJson(health);
    if (!decodedHealth)
        return decodedHealth.error();
    state.health = std::move(decodedHealth).value();
    return state;
}

Result<ServerState, NetworkFailure> ServerState::decode(const QByteArray& body) {
    return decodeNetworkReply<ServerState>(body);
}

QJsonObject OKResponse::toJson() const {
    return QJsonObject{{"ok", ok}};
}

Result<OKResponse, NetworkFailure> OKResponse::fromJson(const QJsonValue& value) {
    NetworkJsonReader reader(value, QStringLiteral("OKResponse"));
    OKResponse response;
    // Only the type counts: {"ok": false} decodes successfully into a record whose ok is false.
    response.ok = reader.boolean(QStringLiteral("ok"));
    if (reader.failed())
        return reader.failure();
    return response;
}

Result<OKResponse, NetworkFailure> OKResponse::decode(const QByteArray& body) {
    return decodeNetworkReply<OKResponse>(body);
}
