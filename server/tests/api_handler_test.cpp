/*
 * Drives the API handler through whole requests against a real store in a temporary folder, with a
 * clock the tests move by hand. The fixture issues two tokens for one account and a third for
 * another, so each test can check both what is shared and what stays apart. Requests go through
 * ask(), and state() decodes the server's view, which the tests compare before and after a change.
 * Some tests also reach into the store directly to revoke a token, add a source or set a delivery
 * status.
 */
#include "core/clock.h"
#include "net/api/server_replies.h"
#include "net/api/server_requests.h"
#include "server/api/api_handler.h"
#include "server/store/server_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Start of the manual clock and base of the meeting times, so that ages and limits come out exact.
constexpr double now = 1'900'000'000;

// The same digit gives an equal meeting each time, so tests can compare against a fresh one. The
// id is the digit repeated 64 times, since a short id such as "1" is refused. It starts an hour
// after `now` and lasts 1800 seconds.
Meeting meeting(char digit) {
    return Meeting{QString(64, QChar::fromLatin1(digit)),
                   QStringLiteral("Standup ") + digit,
                   now + 3600,
                   now + 5400,
                   QStringLiteral("Work"),
                   std::nullopt,
                   QStringLiteral("mac"),
                   false,
                   false};
}

// Stands in for the rest of the server: it notes acknowledged ids for the tests to check and
// reports a healthy scheduler, which the health report passes on.
class QuietActions final : public ApiActions {
public:
    QStringList acknowledged;
    int changes = 0;
    void acknowledgedByComputer(const QString&, const QString& id) override {
        acknowledged.append(id);
    }
    bool sendTest(const QString&) override { return true; }
    bool schedulerHealthy() const override { return true; }
    void scheduleChanged(const QString&) override { ++changes; }
};

class ApiHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString problem;
        store = ServerStore::open(folder.path(), &problem);
        // An ASSERT rather than an EXPECT, because the next lines dereference the store.
        ASSERT_TRUE(store) << problem.toStdString();
        // The folder is new for each test, so no name is taken and the optional can be
        // dereferenced directly.
        laptop = *store->createToken(QStringLiteral("laptop"), QStringLiteral("home"), now);
        desktop = *store->createToken(QStringLiteral("desktop"), QStringLiteral("home"), now);
        stranger = *store->createToken(QStringLiteral("stranger"), QStringLiteral("other"), now);
        handler = std::make_unique<ApiHandler>(*store, clock, actions);
    }

    // Requests share one client address unless a test names another, which matters because failed
    // tokens are counted per address.
    ApiAnswer ask(const QString& token, const QByteArray& method, const QString& path,
                  const QByteArray& body = {}, const QString& client = QStringLiteral("10.0.0.1")) {
        return handler->answer(ApiRequest{method, path, "Bearer " + token.toUtf8(), body, client});
    }

    ServerState state(const QString& token) {
        const ApiAnswer answer = ask(token, "GET", QStringLiteral("/state"));
        // EXPECT is used because ASSERT can only return from a void function. On a decoding
        // failure the test goes on with an empty state.
        EXPECT_EQ(answer.status, 200);
        auto decoded = ServerState::decode(answer.body);
        EXPECT_TRUE(decoded) << answer.body.toStdString();
        return decoded ? decoded.value() : ServerState{};
    }

    // Members are destroyed in reverse order: the handler goes before the store, clock and actions
    // it was given, and the store closes its file before the folder is deleted.
    QTemporaryDir folder;
    std::unique_ptr<ServerStore> store;
    ManualClock clock{now};
    QuietActions actions;
    std::unique_ptr<ApiHandler> handler;
    QString laptop, desktop, stranger;
};

} // namespace

TEST_F(ApiHandlerTest, BadRequestsAreRefusedWithOneLineAndChangeNothing) {
    ASSERT_EQ(ask(laptop, "POST", "/snapshot", SnapshotRequest{{meeting('a')}}.encode()).status,
              200);
    // Taken with a meeting already stored, so a refused request that still cleared or replaced the
    // snapshot would show up in the comparison at the end.
    const ServerState before = state(laptop);
    // Valid JSON of 8,000,022 bytes: 8,000,000 of padding and 22 around it. Its size is therefore
    // the reason for the refusal, not its syntax.
    const QByteArray big = R"({"events":[],"pad":")" + QByteArray(8'000'000, 'x') + R"("})";
    const struct {
        const char* what;
        QByteArray method;
        QString path;
        QByteArray body;
        int status;
    } cases[] = {
        {"unknown path", "GET", "/status", {}, 404},
        {"nested path", "GET", "/state/x", {}, 404},
        {"GET of a POST endpoint", "GET", "/snapshot", {}, 405},
        {"POST of the GET endpoint", "POST", "/state", "{}", 405},
        {"PUT", "PUT", "/snapshot", SnapshotRequest{}.encode(), 405},
        {"over 8,000,000 bytes", "POST", "/snapshot", big, 413},
        {"not JSON", "POST", "/snapshot", "{\"events\":[", 400},
        {"not the record", "POST", "/snapshot", R"({"meetings":[]})", 400},
        {"a bad meeting id", "POST", "/snapshot",
         R"({"events":[{"id":"1","title":"x","start":1,"end":2,"calendar":"c","source":"s",)"
         R"("cancelled":false,"allDay":false}]})",
         400},
        {"an ack without id", "POST", "/ack", "{}", 400},
        {"a short Pushover key", "POST", "/pushover", R"({"user":"u","token":"t"})", 400},
        {"a test that is not an object", "POST", "/test", "[]", 400},
    };
    for (const auto& c : cases) {
        const ApiAnswer answer = ask(laptop, c.method, c.path, c.body);
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_FALSE(answer.body.contains('\n')) << c.what;
        EXPECT_TRUE(ErrorReply::decode(answer.body)) << c.what << ": " << answer.body.toStdString();
    }
    // The clock has not moved, so the snapshot's age is the same too and the states can be
    // compared whole.
    EXPECT_EQ(state(laptop), before);
    EXPECT_TRUE(actions.acknowledged.isEmpty());
}

TEST_F(ApiHandlerTest, MissingWrongAndRevokedTokensGetAPlain401) {
    // Covers a missing header, a scheme without a token, another scheme, a token with one
    // character too many and the scheme in lower case. The header's length serves as the client
    // address; the lengths differ, so each failure is the first from its address and the throttle
    // does not turn a 401 into a 429.
    for (const QByteArray& authorization :
         {QByteArray(), QByteArray("Bearer"), QByteArray("Bearer "), QByteArray("Basic abc"),
          "Bearer " + laptop.toUtf8() + "x", "bearer " + laptop.toUtf8()}) {
        const ApiAnswer answer = handler->answer(
            ApiRequest{"GET", "/state", authorization, {}, QString::number(authorization.size())});
        EXPECT_EQ(answer.status, 401) << authorization.toStdString();
        EXPECT_EQ(answer.body, R"({"error":"unauthorized"})");
    }
    // Shows that the token worked before it was revoked, so the later 401 comes from the
    // revocation. The laptop's token on the same account must go on working.
    EXPECT_EQ(ask(desktop, "GET", "/state").status, 200);
    ASSERT_TRUE(store->revokeToken(QStringLiteral("desktop")));
    EXPECT_EQ(ask(desktop, "GET", "/state").status, 401);
    EXPECT_EQ(ask(laptop, "GET", "/state").status, 200);
}

TEST_F(ApiHandlerTest, RepeatedFailuresFromOneAddressAreTurnedAwayForAWhile) {
    for (int i = 0; i < FailureThrottle::freeFailures; ++i)
        EXPECT_EQ(ask(QStringLiteral("guess"), "GET", "/state").status, 401);
    // One failure beyond the free ones is still answered with 401, but it starts the pause that
    // the next request runs into.
    EXPECT_EQ(ask(QStringLiteral("guess"), "GET", "/state").status, 401);
    // Now even the right token waits, from that address only.
    EXPECT_EQ(ask(laptop, "GET", "/state").status, 429);
    // The same token at the same moment passes from another address, so the pause belongs to the
    // address and not to the token.
    EXPECT_EQ(ask(laptop, "GET", "/state", {}, QStringLiteral("10.0.0.2")).status, 200);
    // Moving the clock by exactly the pause is enough: the right token passes again, and a wrong
    // one is judged with 401 instead of being turned away with 429.
    clock.advance(FailureThrottle::firstPause);
    EXPECT_EQ(ask(laptop, "GET", "/state").status, 200);
    EXPECT_EQ(ask(QStringLiteral("guess"), "GET", "/state").status, 401);
}

TEST_F(ApiHandlerTest, ComputersOfOneAccountShareItsScheduleButKeepTheirOwnSnapshots) {
    ASSERT_EQ(ask(laptop, "POST", "/snapshot", SnapshotRequest{{meeting('a')}}.encode()).status,
              200);
    ASSERT_EQ(
        ask(desktop, "POST", "/snapshot", SnapshotRequest{{meeting('b'), meeting('a')}}.encode())
            .status,
        200);
    // Three stored copies make two meetings, because both computers sent meeting a.
    EXPECT_EQ(state(laptop).events.size(), 2);
    EXPECT_EQ(state(desktop).events, state(laptop).events);
    EXPECT_TRUE(state(stranger).events.isEmpty());
    EXPECT_FALSE(state(stranger).health.snapshotAge);

    // Clearing one computer's part leaves the other's.
    ASSERT_EQ(ask(desktop, "POST", "/snapshot", SnapshotRequest{}.encode()).status, 200);
    // Meeting a was in both snapshots and survives through the laptop's copy; b was only in the
    // desktop's and is gone.
    EXPECT_EQ(state(laptop).events, QList<Meeting>{meeting('a')});

    // Sent by one computer and seen by the other, since acknowledgments belong to the account.
    ASSERT_EQ(ask(desktop, "POST", "/ack", AckRequest{meeting('a').id}.encode()).status, 200);
    EXPECT_EQ(state(laptop).acknowledged, QStringList{meeting('a').id});
    EXPECT_TRUE(state(stranger).acknowledged.isEmpty());
    EXPECT_EQ(actions.acknowledged, QStringList{meeting('a').id});
    // Listed until a day after the meeting's end.
    clock.set(meeting('a').end + 86'400);
    EXPECT_EQ(state(laptop).acknowledged.size(), 1);
    clock.advance(1);
    EXPECT_TRUE(state(laptop).acknowledged.isEmpty());
}

TEST_F(ApiHandlerTest, TheHealthReportSaysWhatTheServerHolds) {
    // The starting point before anything is stored: no age rather than an age of 0, and "ok"
    // because no delivery failure is recorded.
    ServerHealth health = state(laptop).health;
    EXPECT_FALSE(health.configured);
    EXPECT_FALSE(health.snapshotAge);
    EXPECT_EQ(health.delivery, "ok");
    EXPECT_TRUE(health.scheduler);
    EXPECT_EQ(health.directSources, 0);

    ASSERT_EQ(ask(laptop, "POST", "/pushover",
                  PushoverHandOver{QString(30, u'u'), QString(30, u't')}.encode())
                  .status,
              200);
    // Even an empty snapshot counts as received and gives the report an age.
    ASSERT_EQ(ask(laptop, "POST", "/snapshot", SnapshotRequest{}.encode()).status, 200);
    ASSERT_TRUE(store->addSource(QStringLiteral("team"), QStringLiteral("home"),
                                 QStringLiteral("https://example.org/team.ics")));
    // Has to follow the credentials, because saving them clears the account's delivery status and
    // the report would say "ok" again.
    ASSERT_TRUE(
        store->setDelivery(QStringLiteral("home"), QStringLiteral("Pushover answered 400")));
    // The age is cut to whole seconds: 42.7 is reported as 42, where rounding would give 43.
    clock.advance(42.7);
    // Asked with the desktop's token although the laptop sent everything, which shows that the
    // report covers the account.
    health = state(desktop).health;
    EXPECT_TRUE(health.configured);
    EXPECT_EQ(health.snapshotAge, 42);
    EXPECT_EQ(health.delivery, "Pushover answered 400");
    EXPECT_EQ(health.directSources, 1);
    // The source was added but never read, so it still has the status the table gives a new row.
    EXPECT_EQ(health.sources.value(QStringLiteral("team")), "not read yet");
    EXPECT_FALSE(state(stranger).health.configured);
    EXPECT_EQ(state(stranger).health.directSources, 0);
}
