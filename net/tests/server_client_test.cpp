#include "network_test_environment.h"

#include "net/network.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

using namespace std::chrono_literals;

namespace {

Meeting sampleMeeting() {
    Meeting meeting;
    meeting.id = QString(64, u'a');
    meeting.title = QStringLiteral("Weekly sync");
    meeting.start = 1'800'000'000;
    meeting.end = 1'800'001'800;
    meeting.calendar = QStringLiteral("Work");
    meeting.joinURL = QStringLiteral("https://zoom.us/j/123");
    meeting.source = QStringLiteral("mac");
    return meeting;
}

ServerState sampleState() {
    ServerState state;
    state.events = {sampleMeeting()};
    state.acknowledged = {QString(64, u'b')};
    state.health.configured = true;
    state.health.sources = {{QStringLiteral("google"), QStringLiteral("ok")}};
    state.health.snapshotAge = 12.5;
    state.health.delivery = QStringLiteral("ok");
    state.health.scheduler = true;
    state.health.directSources = 1;
    return state;
}

// A JSON object `{"ok":true,"pad":"…"}` of exactly `size` bytes.
QByteArray okReplyOfSize(qsizetype size) {
    const QByteArray frame = R"({"ok":true,"pad":""})";
    return QByteArray(frame).insert(frame.size() - 2, QByteArray(size - frame.size(), 'x'));
}

} // namespace

using ServerClientTest = NetworkTest;

TEST_F(ServerClientTest, EndpointAddressesAppendOnePathComponent) {
    const struct {
        QString base;
        QString expected;
    } cases[] = {
        {"https://example.org/alerts", "https://example.org/alerts/state"},
        {"https://example.org/alerts/", "https://example.org/alerts/state"},
        {"https://example.org", "https://example.org/state"},
        {"https://example.org/", "https://example.org/state"},
        {"https://127.0.0.1:8443/a/b", "https://127.0.0.1:8443/a/b/state"},
    };
    for (const auto& c : cases) {
        setServerURL(c.base);
        const auto url = Network::serverURL(access(), QStringLiteral("state"));
        ASSERT_TRUE(url) << c.base.toStdString();
        EXPECT_EQ(url.value().toString(), c.expected) << c.base.toStdString();
    }
}

TEST_F(ServerClientTest, UnusableBaseAddressesAreConfigurationErrors) {
    for (const QString base :
         {"", "http://example.org", "ftp://example.org", "https://", "https:///alerts",
          "https://user@example.org", "https://user:secret@example.org", "https://example.org/?x=1",
          "https://example.org/#top", "https://exa mple.org", "example.org"}) {
        setServerURL(base);
        const auto url = Network::serverURL(access(), QStringLiteral("state"));
        ASSERT_FALSE(url) << base.toStdString();
        EXPECT_EQ(url.error(), NetworkError::configuration);
    }
}

TEST_F(ServerClientTest, ConfigurationErrorsSendNothing) {
    auto server = startServer(TestPKI::get().pinned);
    const struct {
        QString base;
        QString token;
    } cases[] = {
        // Plain HTTP, even for this computer and with a valid token.
        {server->url().toString().replace("https:", "http:"), serverToken},
        {server->url().toString() + "?debug=1", serverToken},
        {server->url().toString(), QString(31, u't')},
        {server->url().toString(), QString()},
        {QString(), serverToken},
    };
    for (const auto& c : cases) {
        setServerURL(c.base);
        setSecret(QStringLiteral("server-token"), c.token);
        const auto result = awaitWithin(Network::server<OKResponse>(access(), QStringLiteral("ack"),
                                                                    QByteArray(R"({"id":"x"})")));
        ASSERT_TRUE(result);
        ASSERT_FALSE(*result);
        EXPECT_EQ(result->error(), NetworkError::configuration) << c.base.toStdString();
    }
    EXPECT_EQ(server->connections(), 0);
}

TEST_F(ServerClientTest, StateIsFetchedWithTokenAndJsonContentType) {
    auto server = startServer(TestPKI::get().pinned);
    server->respondWith(TestResponse::json(QJsonDocument(sampleState().toJson())));
    setServerURL(server->url().toString() + "hourward");
    const QString token(32, u'k');
    setSecret(QStringLiteral("server-token"), token);

    const auto result =
        awaitWithin(Network::server<ServerState>(access(), QStringLiteral("state")));
    ASSERT_TRUE(result);
    ASSERT_TRUE(*result) << result->error().text().toStdString();
    EXPECT_EQ(result->value(), sampleState());

    ASSERT_EQ(server->requests().size(), 1);
    const RecordedRequest& request = server->requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/hourward/state");
    EXPECT_EQ(request.header("Authorization"), "Bearer " + token.toLatin1());
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_FALSE(request.hasHeader("Cookie"));
}

TEST_F(ServerClientTest, PostsCarryTheBodyAndAnyDecodableOKCounts) {
    auto server = startServer(TestPKI::get().pinned);
    server->respondWith(TestResponse::json(QByteArray(R"({"ok":false})")));
    setServerURL(server->url().toString());
    const QByteArray body = R"({"events":[]})";

    const auto result =
        awaitWithin(Network::server<OKResponse>(access(), QStringLiteral("snapshot"), body));
    ASSERT_TRUE(result);
    ASSERT_TRUE(*result) << result->error().text().toStdString();
    EXPECT_FALSE(result->value().ok);

    ASSERT_EQ(server->requests().size(), 1);
    const RecordedRequest& request = server->requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/snapshot");
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer " + serverToken.toLatin1());
}

TEST_F(ServerClientTest, StatusDecidesBeforeTheBody) {
    auto server = startServer(TestPKI::get().pinned);
    setServerURL(server->url().toString());
    const struct {
        TestResponse response;
        std::optional<NetworkFailure::Kind> failure;
    } cases[] = {
        {TestResponse::json(QByteArray(R"({"ok":true})"), 201), std::nullopt},
        // A 204 is accepted, and its empty body then fails to decode.
        {TestResponse{204, {}, {}, TestResponse::Framing::contentLength},
         NetworkFailure::Kind::decoding},
        {TestResponse::json(QByteArray(R"({"ok":true})"), 404), NetworkFailure::Kind::networkError},
        {TestResponse::json(QByteArray(R"({"ok":true})"), 500), NetworkFailure::Kind::networkError},
        {TestResponse::json(QByteArray(R"({"ok":true})"), 302), NetworkFailure::Kind::networkError},
        {TestResponse::json(QByteArray("<html>"), 200), NetworkFailure::Kind::decoding},
    };
    for (const auto& c : cases) {
        server->respondWith(c.response);
        const auto result =
            awaitWithin(Network::server<OKResponse>(access(), QStringLiteral("test"), "{}"));
        ASSERT_TRUE(result);
        if (!c.failure) {
            EXPECT_TRUE(*result) << c.response.status;
            continue;
        }
        ASSERT_FALSE(*result) << c.response.status;
        EXPECT_EQ(result->error().kind(), *c.failure) << c.response.status;
        if (*c.failure == NetworkFailure::Kind::networkError) {
            EXPECT_EQ(result->error(), NetworkError::rejected) << c.response.status;
        }
    }
}

TEST_F(ServerClientTest, PasswordChallengeIsRejectedWithoutRetry) {
    auto server = startServer(TestPKI::get().pinned);
    server->respondWith(TestResponse{401, "{}", {{"WWW-Authenticate", R"(Basic realm="x")"}}, {}});
    setServerURL(server->url().toString());

    const auto result =
        awaitWithin(Network::server<ServerState>(access(), QStringLiteral("state")));
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error(), NetworkError::rejected);
    EXPECT_EQ(server->requests().size(), 1);
}

TEST_F(ServerClientTest, BodiesUpToTheLimitAreReadAndLargerOnesRefused) {
    auto server = startServer(TestPKI::get().pinned);
    setServerURL(server->url().toString());
    for (const auto framing :
         {TestResponse::Framing::contentLength, TestResponse::Framing::closeDelimited}) {
        for (const qsizetype size : {Network::maxReplyBytes, Network::maxReplyBytes + 1}) {
            server->respondWith(TestResponse{200, okReplyOfSize(size), {}, framing});
            const auto result =
                awaitWithin(Network::server<OKResponse>(access(), QStringLiteral("test"), "{}"));
            ASSERT_TRUE(result);
            if (size <= Network::maxReplyBytes) {
                ASSERT_TRUE(*result)
                    << size << " " << int(framing) << " " << result->error().text().toStdString();
                EXPECT_TRUE(result->value().ok);
            } else {
                ASSERT_FALSE(*result) << size << " " << int(framing);
                EXPECT_EQ(result->error(), NetworkError::rejected);
            }
        }
    }
}

TEST_F(ServerClientTest, EndlessBodyIsCutOffAtTheLimit) {
    // Long enough that only the size limit can end the transfer within the test's limit.
    m_timeout = 10min;
    auto server = startServer(TestPKI::get().pinned);
    server->respondWith(TestResponse{200, {}, {}, TestResponse::Framing::endless});
    setServerURL(server->url().toString());

    const auto result =
        awaitWithin(Network::server<ServerState>(access(), QStringLiteral("state")), 60s);
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error(), NetworkError::rejected);
}

TEST_F(ServerClientTest, SilentServerTimesOut) {
    m_timeout = 300ms;
    auto server = startServer(TestPKI::get().pinned);
    server->respondWith(TestResponse{200, {}, {}, TestResponse::Framing::never});
    setServerURL(server->url().toString());

    const auto result =
        awaitWithin(Network::server<ServerState>(access(), QStringLiteral("state")));
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind(), NetworkFailure::Kind::transport);
    EXPECT_EQ(result->error().transportError(), QNetworkReply::TimeoutError);
    EXPECT_EQ(server->requests().size(), 1);
}

TEST_F(ServerClientTest, TransportFailuresPassThroughWithoutTheToken) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    setServerURL(QStringLiteral("https://127.0.0.1:%1/").arg(closedPort));

    const auto result =
        awaitWithin(Network::server<ServerState>(access(), QStringLiteral("state")));
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind(), NetworkFailure::Kind::transport);
    EXPECT_EQ(result->error().transportError(), QNetworkReply::ConnectionRefusedError);
    EXPECT_FALSE(result->error().text().isEmpty());
    EXPECT_FALSE(result->error().text().contains(serverToken));
}

TEST_F(ServerClientTest, OverlappingCallsAreIndependent) {
    auto server = startServer(TestPKI::get().pinned);
    server->respond([](const RecordedRequest& request) {
        if (request.target == "/slow")
            return TestResponse{200, {}, {}, TestResponse::Framing::never};
        return TestResponse::json(QByteArray(R"({"ok":true})"));
    });
    setServerURL(server->url().toString());
    m_timeout = 2s;

    auto slow = Network::server<OKResponse>(access(), QStringLiteral("slow"), "{}");
    const auto fast =
        awaitWithin(Network::server<OKResponse>(access(), QStringLiteral("ack"), "{}"));
    ASSERT_TRUE(fast);
    EXPECT_TRUE(*fast);
    const auto timedOut = awaitWithin(std::move(slow));
    ASSERT_TRUE(timedOut);
    ASSERT_FALSE(*timedOut);
    EXPECT_EQ(timedOut->error().transportError(), QNetworkReply::TimeoutError);
}

TEST_F(ServerClientTest, RedirectsToAnotherOriginAreNotFollowed) {
    auto elsewhere = startServer(TestPKI::get().pinned);
    auto server = startServer(TestPKI::get().pinned);
    server->respondWith(
        TestResponse{302, {}, {{"Location", elsewhere->url().toEncoded() + "state"}}, {}});
    setServerURL(server->url().toString());

    const auto result = awaitWithin(Network::server<OKResponse>(access(), QStringLiteral("state")));
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(server->requests().size(), 1);
    EXPECT_EQ(elsewhere->connections(), 0);
}
