/*
 * Checks the request bodies of the server API in both directions: the exact bytes each request
 * type encodes to, and which bodies its decoder accepts or refuses. The helpers build one valid
 * meeting record as JSON text, and each refusal case changes a single thing in it, so a failure
 * points at one rule. The last test covers the mapping between endpoints and their path names.
 */
#include "net/api/server_endpoint.h"
#include "net/api/server_requests.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// 64 lowercase letters that are also hex digits, so the id passes the id check; the same length in
// upper case is refused below.
const QString id(64, u'a');

Meeting meeting(const QString& title, std::optional<QString> link) {
    return Meeting{id,
                   title,
                   1'800'000'000,
                   1'800'001'800,
                   QStringLiteral("Work"),
                   std::move(link),
                   QStringLiteral("mac"),
                   false,
                   false};
}

// The record is spliced in as raw text, without going through the encoder, so a record the encoder
// would not produce still reaches the decoder.
QByteArray snapshotOf(const QByteArray& record) {
    return R"({"events":[)" + record + "]}";
}

// A meeting record with some keys replaced (a null value removes the key).
QByteArray record(const QJsonObject& changes = {}) {
    // There is no "joinURL" here, so accepting the unchanged record also shows that the link is
    // optional.
    QJsonObject object{{"id", id},           {"title", "Sync"},    {"start", 1800000000},
                       {"end", 1800001800},  {"calendar", "Work"}, {"source", "mac"},
                       {"cancelled", false}, {"allDay", false}};
    // A default QJsonValue() is null, so {"title", QJsonValue()} drops the title. A record holding
    // a literal JSON null therefore can't be built with this helper.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isNull())
            object.remove(it.key());
        else
            object.insert(it.key(), it.value());
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// The desktop's bodies, byte for byte as it has always sent them.
TEST(ServerRequests, EncodeCompactlyAsTheDesktopSends) {
    EXPECT_EQ(SnapshotRequest{}.encode(), R"({"events":[]})");
    EXPECT_EQ(AckRequest{id}.encode(), R"({"id":")" + id.toUtf8() + R"("})");
    EXPECT_EQ(TestRequest{}.encode(), "{}");
    // QJsonObject keeps its keys sorted, so "token" comes out before "user" although the user is
    // given first.
    EXPECT_EQ((PushoverHandOver{QString(30, u'u'), QString(30, u't')}.encode()),
              R"({"token":")" + QByteArray(30, 't') + R"(","user":")" + QByteArray(30, 'u') +
                  R"("})");
    const SnapshotRequest snapshot{
        {meeting(QStringLiteral("Sync"), QStringLiteral("https://zoom.us/j/1"))}};
    EXPECT_EQ(SnapshotRequest::decode(snapshot.encode()).value(), snapshot);
}

TEST(ServerRequests, DecodingRefusesWhatTheDesktopNeverSends) {
    const QString upper(64, u'A');
    const auto link = [](const QString& text) {
        return QJsonObject{{"joinURL", text}};
    };
    // The base record spans 1800000000 to 1800001800, so an end of 1700000000 falls before the
    // start. The overlong link has 16 + 2000 = 2016 characters.
    const struct {
        const char* what;
        QByteArray body;
    } refused[] = {
        {"not JSON", "{"},
        {"an array", "[]"},
        {"no events", "{}"},
        {"events not an array", R"({"events":{}})"},
        {"a record missing a key", snapshotOf(record({{"title", QJsonValue()}}))},
        {"a short id", snapshotOf(record({{"id", "abc"}}))},
        {"an upper-case id", snapshotOf(record({{"id", upper}}))},
        {"an end before the start", snapshotOf(record({{"end", 1700000000}}))},
        {"a title over 1000 characters", snapshotOf(record({{"title", QString(1001, u'x')}}))},
        {"a plain http link", snapshotOf(record(link("http://zoom.us/j/1")))},
        {"a script link", snapshotOf(record(link("javascript:alert(1)")))},
        {"a link with user information", snapshotOf(record(link("https://me@zoom.us/j/1")))},
        {"a link over 2000 characters",
         snapshotOf(record(link("https://zoom.us/" + QString(2000, u'j'))))},
    };
    for (const auto& c : refused) {
        const auto decoded = SnapshotRequest::decode(c.body);
        EXPECT_FALSE(decoded) << c.what;
        // The error is read only after a refusal, because a successful result has none;
        // EXPECT_FALSE does not stop the test.
        if (!decoded) {
            EXPECT_FALSE(decoded.error().isEmpty()) << c.what;
        }
    }
    // The accepted side of the rules above: a link scheme other than https, a title of exactly
    // 1000 characters (1001 is refused), and the unchanged record that the refusals start from.
    EXPECT_TRUE(
        SnapshotRequest::decode(snapshotOf(record(link("zoommtg://zoom.us/join?confno=1")))));
    EXPECT_TRUE(SnapshotRequest::decode(snapshotOf(record({{"title", QString(1000, u'x')}}))));
    EXPECT_TRUE(SnapshotRequest::decode(snapshotOf(record())));

    // In turn: an id that is a number, one too short, none at all, and one of the right length in
    // upper case.
    for (const QByteArray& body :
         {QByteArray(R"({"id":7})"), QByteArray(R"({"id":"abc"})"), QByteArray("{}"),
          QByteArray(R"({"id":")" + upper.toUtf8() + R"("})")})
        EXPECT_FALSE(AckRequest::decode(body)) << body.toStdString();
    // A test request must be a JSON object, but unknown keys in it are ignored.
    EXPECT_FALSE(TestRequest::decode("[]"));
    EXPECT_TRUE(TestRequest::decode(R"({"anything":1})"));
    for (const QByteArray& body :
         {QByteArray(R"({"user":"short","token":")" + QByteArray(30, 't') + R"("})"),
          QByteArray(R"({"user":")" + QByteArray(30, 'u') + R"("})"),
          QByteArray(R"({"user":")" + QByteArray(30, 'u') + R"(","token":30})")})
        EXPECT_FALSE(PushoverHandOver::decode(body)) << body.toStdString();
}

TEST(ServerRequests, EndpointsAreTheirPaths) {
    for (ServerEndpoint endpoint :
         {ServerEndpoint::state, ServerEndpoint::snapshot, ServerEndpoint::ack,
          ServerEndpoint::test, ServerEndpoint::pushover})
        EXPECT_EQ(ServerEndpoints::fromPath(ServerEndpoints::path(endpoint)), endpoint);
    EXPECT_EQ(ServerEndpoints::path(ServerEndpoint::snapshot), "snapshot");
    // Paths match exactly: neither a different case nor a trailing slash is tolerated.
    EXPECT_FALSE(ServerEndpoints::fromPath(QStringLiteral("State")));
    EXPECT_FALSE(ServerEndpoints::fromPath(QStringLiteral("state/")));
    EXPECT_FALSE(ServerEndpoints::takesBody(ServerEndpoint::state));
    EXPECT_TRUE(ServerEndpoints::takesBody(ServerEndpoint::ack));
}
