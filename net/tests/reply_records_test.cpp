#include "net/pushover/pushover_replies.h"
#include "net/server_replies.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const QByteArray meetingJson =
    R"({"id":"aa","title":"Sync","start":1800000000,"end":1800001800,"calendar":"Work",)"
    R"("source":"mac","cancelled":false,"allDay":false})";

QByteArray health(const QByteArray& snapshotAgeMember, const QByteArray& directSourcesMember) {
    return R"({"configured":true,"sources":{"google":"ok"},"delivery":"ok","scheduler":true)" +
           snapshotAgeMember + directSourcesMember + "}";
}

} // namespace

TEST(ReplyRecords, ServerHealthFollowsTheKeyRules) {
    const struct {
        QByteArray body;
        bool decodes;
    } cases[] = {
        {health("", R"(,"directSources":2)"), true},
        {health(R"(,"snapshotAge":null)", R"(,"directSources":2)"), true},
        {health(R"(,"snapshotAge":31.5)", R"(,"directSources":2.0)"), true},
        {health(R"(,"snapshotAge":31.5)", ""), false},
        {health("", R"(,"directSources":2.5)"), false},
        {health("", R"(,"directSources":"2")"), false},
        {health(R"(,"snapshotAge":"old")", R"(,"directSources":2)"), false},
        {R"({"configured":"yes","sources":{},"delivery":"ok","scheduler":true,"directSources":0})",
         false},
        {R"({"configured":true,"sources":{"a":1},"delivery":"ok","scheduler":true,)"
         R"("directSources":0})",
         false},
        {"[]", false},
    };
    for (const auto& c : cases) {
        const auto decoded = ServerHealth::decode(c.body);
        EXPECT_EQ(bool(decoded), c.decodes) << c.body.toStdString();
        if (!decoded) {
            EXPECT_EQ(decoded.error().kind(), NetworkFailure::Kind::decoding);
        }
    }
    const auto full =
        ServerHealth::decode(health(R"(,"snapshotAge":31.5)", R"(,"directSources":2)"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full.value().snapshotAge, 31.5);
    EXPECT_EQ(full.value().directSources, 2);
    EXPECT_EQ(full.value().sources.value("google"), "ok");
    EXPECT_FALSE(ServerHealth::decode(health("", R"(,"directSources":2)")).value().snapshotAge);
}

TEST(ReplyRecords, ServerStateNeedsEveryPartAndIgnoresExtras) {
    const QByteArray healthJson = health("", R"(,"directSources":0)");
    const auto state =
        ServerState::decode(R"({"version":3,"events":[)" + meetingJson +
                            R"(],"acknowledged":["aa"],"health":)" + healthJson + "}");
    ASSERT_TRUE(state) << state.error().text().toStdString();
    ASSERT_EQ(state.value().events.size(), 1);
    EXPECT_EQ(state.value().events.first().title, "Sync");
    EXPECT_EQ(state.value().acknowledged, QStringList{"aa"});
    EXPECT_EQ(ServerState::fromJson(state.value().toJson()).value(), state.value());

    for (const QByteArray& body :
         QList<QByteArray>{R"({"events":[],"acknowledged":[]})",
                           R"({"events":[{"id":1}],"acknowledged":[],"health":)" + healthJson + "}",
                           R"({"events":[],"acknowledged":[7],"health":)" + healthJson + "}",
                           R"({"acknowledged":[],"health":)" + healthJson + "}",
                           R"({"events":[],"acknowledged":[],"health":{}})"}) {
        const auto decoded = ServerState::decode(body);
        ASSERT_FALSE(decoded) << body.toStdString();
        EXPECT_EQ(decoded.error().kind(), NetworkFailure::Kind::decoding);
        EXPECT_FALSE(decoded.error().text().isEmpty());
    }
}

TEST(ReplyRecords, OKResponseNeedsABooleanOnly) {
    EXPECT_FALSE(OKResponse::decode(R"({"ok":false,"detail":"x"})").value().ok);
    EXPECT_TRUE(OKResponse::decode(R"({"ok":true})").value().ok);
    for (const QByteArray& body : {QByteArray(), QByteArray(R"({"ok":1})"), QByteArray("{}"),
                                   QByteArray("true"), QByteArray(R"({"ok":true)")})
        EXPECT_FALSE(OKResponse::decode(body)) << body.toStdString();
}

TEST(ReplyRecords, PushoverRepliesReadIntegersAndAnOptionalReceipt) {
    EXPECT_EQ(PushResponse::decode(R"({"status":1,"request":"r"})").value(),
              (PushResponse{1, std::nullopt}));
    EXPECT_EQ(PushResponse::decode(R"({"status":1,"receipt":null})").value(),
              (PushResponse{1, std::nullopt}));
    EXPECT_EQ(PushResponse::decode(R"({"status":1,"receipt":"abc"})").value(),
              (PushResponse{1, QStringLiteral("abc")}));
    EXPECT_FALSE(PushResponse::decode(R"({"receipt":"abc"})"));
    EXPECT_FALSE(PushResponse::decode(R"({"status":1,"receipt":5})"));

    EXPECT_EQ(ReceiptResponse::decode(R"({"status":1,"acknowledged":1,"expired":0})").value(),
              (ReceiptResponse{1, 1, 0}));
    EXPECT_FALSE(ReceiptResponse::decode(R"({"status":1,"acknowledged":1})"));
    EXPECT_FALSE(ReceiptResponse::decode(R"({"status":1,"acknowledged":true,"expired":0})"));
}
