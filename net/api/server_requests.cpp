/*
 * Turns the bodies exchanged with the server into JSON and back. Every `decode` goes through
 * `decodeRecord`, which parses the bytes and hands the value to the type's `fromJson`; there a
 * `RecordReader` checks the members' types, and further rules apply to the values where a type has
 * them. A failure at any stage comes back as text instead of a record. The `encode` methods check
 * nothing, so an unsuitable value is noticed only on decoding.
 */
#include "net/api/server_requests.h"

#include "core/credentials.h"
#include "net/api/meeting_record_check.h"
#include "net/api/record_reader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

constexpr qsizetype pushoverCredentialLength = CredentialRule::pushoverCharacters;

} // namespace

QByteArray SnapshotRequest::encode() const {
    return compact(QJsonObject{{QStringLiteral("events"), Meeting::toJsonArray(events)}});
}

Result<SnapshotRequest, QString> SnapshotRequest::fromJson(const QJsonValue& value) {
    RecordReader reader(value, QStringLiteral("SnapshotRequest"));
    const QJsonValue events = reader.member(QStringLiteral("events"));
    // A missing list must be reported as missing; the null that `member` gives in that case would
    // otherwise be reported as not being an array.
    if (reader.failed())
        return reader.problem();
    if (!events.isArray())
        return QStringLiteral("SnapshotRequest.events: expected an array");
    SnapshotRequest request;
    const QJsonArray array = events.toArray();
    request.events.reserve(array.size());
    // One bad record refuses the whole request, so no partial list gets through. An empty array
    // skips the loop and gives a valid request without meetings.
    for (qsizetype index = 0; index < array.size(); ++index) {
        std::optional<Meeting> meeting = Meeting::fromJson(array.at(index));
        if (!meeting)
            return QStringLiteral("SnapshotRequest.events[%1]: expected a meeting record")
                .arg(index);
        // The problem text already starts with the field, which gives for example
        // "SnapshotRequest.events[2].end: before the start".
        if (const auto problem = MeetingRecordCheck::problem(*meeting))
            return QStringLiteral("SnapshotRequest.events[%1].%2").arg(index).arg(*problem);
        request.events.append(std::move(*meeting));
    }
    return request;
}

Result<SnapshotRequest, QString> SnapshotRequest::decode(const QByteArray& body) {
    return decodeRecord<SnapshotRequest>(body);
}

QByteArray AckRequest::encode() const {
    return compact(QJsonObject{{QStringLiteral("id"), id}});
}

Result<AckRequest, QString> AckRequest::fromJson(const QJsonValue& value) {
    RecordReader reader(value, QStringLiteral("AckRequest"));
    AckRequest request{reader.text(QStringLiteral("id"))};
    // The format is judged only when a string was actually read; a missing or mistyped id keeps
    // its own message.
    if (!reader.failed() && !MeetingRecordCheck::validId(request.id))
        reader.fail(QStringLiteral("id"),
                    QStringLiteral("expected 64 lowercase hexadecimal digits"));
    if (reader.failed())
        return reader.problem();
    return request;
}

Result<AckRequest, QString> AckRequest::decode(const QByteArray& body) {
    return decodeRecord<AckRequest>(body);
}

QByteArray TestRequest::encode() const {
    return compact(QJsonObject{});
}

// The value only has to be an object: members in it are ignored, while an array or a plain value
// is refused.
Result<TestRequest, QString> TestRequest::fromJson(const QJsonValue& value) {
    RecordReader reader(value, QStringLiteral("TestRequest"));
    if (reader.failed())
        return reader.problem();
    return TestRequest{};
}

Result<TestRequest, QString> TestRequest::decode(const QByteArray& body) {
    return decodeRecord<TestRequest>(body);
}

QByteArray PushoverHandOver::encode() const {
    // QJsonObject keeps its keys sorted, so "token" is written before "user" whatever the order
    // here.
    return compact(QJsonObject{{QStringLiteral("user"), user}, {QStringLiteral("token"), token}});
}

Result<PushoverHandOver, QString> PushoverHandOver::fromJson(const QJsonValue& value) {
    RecordReader reader(value, QStringLiteral("PushoverHandOver"));
    // Braces evaluate left to right, so when both members are missing the problem names "user".
    PushoverHandOver handOver{reader.text(QStringLiteral("user")),
                              reader.text(QStringLiteral("token"))};
    // Only the length is checked, not which characters are used. A wrong user length also ends the
    // checks, so the token's length is then not reported.
    const auto expectLength = [&](const QString& key, const QString& text) {
        if (!reader.failed() && text.size() != pushoverCredentialLength)
            reader.fail(key,
                        QStringLiteral("expected %1 characters").arg(pushoverCredentialLength));
    };
    expectLength(QStringLiteral("user"), handOver.user);
    expectLength(QStringLiteral("token"), handOver.token);
    if (reader.failed())
        return reader.problem();
    return handOver;
}

Result<PushoverHandOver, QString> PushoverHandOver::decode(const QByteArray& body) {
    return decodeRecord<PushoverHandOver>(body);
}

QByteArray ErrorReply::encode() const {
    return compact(QJsonObject{{QStringLiteral("error"), error}});
}

Result<ErrorReply, QString> ErrorReply::fromJson(const QJsonValue& value) {
    RecordReader reader(value, QStringLiteral("ErrorReply"));
    // Any string will do, even an empty one; only a missing or mistyped "error" is refused.
    ErrorReply reply{reader.text(QStringLiteral("error"))};
    if (reader.failed())
        return reader.problem();
    return reply;
}

Result<ErrorReply, QString> ErrorReply::decode(const QByteArray& body) {
    return decodeRecord<ErrorReply>(body);
}
