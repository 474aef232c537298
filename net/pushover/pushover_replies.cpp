#include "net/pushover/pushover_replies.h"

#include "net/api/record_reader.h"

namespace {

// A reply decoded as `Record`, its problem reported as a decoding failure.
template <typename Record>
Result<Record, NetworkFailure> decodeReply(const QByteArray& body) {
    auto value = RecordReader::parse(body);
    if (!value)
        return NetworkFailure::decoding(value.error());
    return Record::fromJson(value.value());
}

} // namespace

QJsonObject PushResponse::toJson() const {
    QJsonObject object{{"status", status}};
    if (receipt)
        object.insert(QStringLiteral("receipt"), *receipt);
    return object;
}

Result<PushResponse, NetworkFailure> PushResponse::fromJson(const QJsonValue& value) {
    RecordReader reader(value, QStringLiteral("PushResponse"));
    PushResponse response;
    response.status = reader.integer(QStringLiteral("status"));
    response.receipt = reader.optionalText(QStringLiteral("receipt"));
    if (reader.failed())
        return NetworkFailure::decoding(reader.problem());
    return response;
}

Result<PushResponse, NetworkFailure> PushResponse::decode(const QByteArray& body) {
    return decodeReply<PushResponse>(body);
}

QJsonObject ReceiptResponse::toJson() const {
    return QJsonObject{{"status", status}, {"acknowledged", acknowledged}, {"expired", expired}};
}

Result<ReceiptResponse, NetworkFailure> ReceiptResponse::fromJson(const QJsonValue& value) {
    RecordReader reader(value, QStringLiteral("ReceiptResponse"));
    ReceiptResponse response;
    response.status = reader.integer(QStringLiteral("status"));
    response.acknowledged = reader.integer(QStringLiteral("acknowledged"));
    response.expired = reader.integer(QStringLiteral("expired"));
    if (reader.failed())
        return NetworkFailure::decoding(reader.problem());
    return response;
}

Result<ReceiptResponse, NetworkFailure> ReceiptResponse::decode(const QByteArray& body) {
    return decodeReply<ReceiptResponse>(body);
}
