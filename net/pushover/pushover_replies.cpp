/*
 * Converts Pushover's reply records to and from JSON. `decode` parses the body and ends in
 * `fromJson`, which reads the keys through one `NetworkJsonReader` and checks it for a failure
 * once, after the last read.
 */
#include "net/pushover/pushover_replies.h"

#include "net/network_json.h"

QJsonObject PushResponse::toJson() const {
    QJsonObject object{{"status", status}};
    // An absent receipt leaves the key out instead of writing null; `fromJson` reads both as
    // absent.
    if (receipt)
        object.insert(QStringLiteral("receipt"), *receipt);
    return object;
}

Result<PushResponse, NetworkFailure> PushResponse::fromJson(const QJsonValue& value) {
    NetworkJsonReader reader(value, QStringLiteral("PushResponse"));
    PushResponse response;
    response.status = reader.integer(QStringLiteral("status"));
    response.receipt = reader.optionalText(QStringLiteral("receipt"));
    // Must come before the record is returned: a failed read leaves 0 or no receipt behind, which
    // would look like real data.
    if (reader.failed())
        return reader.failure();
    return response;
}

Result<PushResponse, NetworkFailure> PushResponse::decode(const QByteArray& body) {
    return decodeNetworkReply<PushResponse>(body);
}

QJsonObject ReceiptResponse::toJson() const {
    return QJsonObject{{"status", status}, {"acknowledged", acknowledged}, {"expired", expired}};
}

Result<ReceiptResponse, NetworkFailure> ReceiptResponse::fromJson(const QJsonValue& value) {
    NetworkJsonReader reader(value, QStringLiteral("ReceiptResponse"));
    ReceiptResponse response;
    // All three keys are required. A reply without the last one fails with
    // "ReceiptResponse.expired: missing".
    response.status = reader.integer(QStringLiteral("status"));
    response.acknowledged = reader.integer(QStringLiteral("acknowledged"));
    response.expired = reader.integer(QStringLiteral("expired"));
    if (reader.failed())
        return reader.failure();
    return response;
}

Result<ReceiptResponse, NetworkFailure> ReceiptResponse::decode(const QByteArray& body) {
    return decodeNetworkReply<ReceiptResponse>(body);
}
