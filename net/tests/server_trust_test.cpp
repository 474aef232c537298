#include "network_test_environment.h"

#include "net/network.h"
#include "net/server_trust.h"

namespace {

class ServerTrustTest : public NetworkTest {
protected:
    // One state request to `base`; gives the failure kind, or nothing on success.
    std::optional<NetworkFailure> stateFailure(const QUrl& base) {
        setServerURL(base.toString());
        const auto result =
            awaitWithin(Network::server<OKResponse>(access(), QStringLiteral("state")));
        if (!result)
            return NetworkError::invalidResponse; // awaitWithin already failed the test
        if (*result)
            return std::nullopt;
        return result->error();
    }
};

} // namespace

TEST_F(ServerTrustTest, OnlyTheExactLoopbackAddressIsPinned) {
    EXPECT_TRUE(ServerTrust::isPinned(QUrl("https://127.0.0.1:8443/x")));
    EXPECT_TRUE(ServerTrust::isPinned(QUrl("https://127.0.0.1/")));
    for (const char* other :
         {"https://localhost/", "https://127.0.0.2/", "https://[::1]/", "https://example.org/"})
        EXPECT_FALSE(ServerTrust::isPinned(QUrl(other))) << other;
}

TEST_F(ServerTrustTest, PinnedCertificateIsAcceptedUnderAnotherName) {
    auto server = startServer(TestPKI::get().pinned);
    server->respondWith(TestResponse::json(QByteArray(R"({"ok":true})")));
    const auto failure = stateFailure(server->url());
    EXPECT_FALSE(failure) << failure->text().toStdString();
    EXPECT_EQ(server->requests().size(), 1);
}

TEST_F(ServerTrustTest, AnyOtherLeafIsRefusedBeforeTheRequestIsSent) {
    // `trusted` passes ordinary validation for 127.0.0.1; only the pin refuses it.
    for (const TestCertificate* leaf : {&TestPKI::get().stranger, &TestPKI::get().trusted}) {
        auto server = startServer(*leaf);
        const auto failure = stateFailure(server->url());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), NetworkFailure::Kind::transport);
        EXPECT_EQ(server->requests().size(), 0);
    }
}

TEST_F(ServerTrustTest, MatchingLeafIsAcceptedWhateverFollowsIt) {
    const TestPKI& pki = TestPKI::get();
    pin(pki.chainedLeaf.der());
    const QList<QList<QSslCertificate>> chains{
        {},
        {pki.intermediate.certificate},
        {pki.intermediate.certificate, pki.authority.certificate},
        {pki.stranger.certificate, pki.pinned.certificate},
    };
    for (const auto& intermediates : chains) {
        auto server = startServer(pki.chainedLeaf, intermediates);
        const auto failure = stateFailure(server->url());
        EXPECT_FALSE(failure) << intermediates.size() << " " << failure->text().toStdString();
    }
    // The pinned leaf must lead: the same chain after another leaf is refused.
    auto server = startServer(pki.stranger, {pki.chainedLeaf.certificate});
    EXPECT_TRUE(stateFailure(server->url()));
    EXPECT_EQ(server->requests().size(), 0);
}

TEST_F(ServerTrustTest, WithoutThePinEveryLoopbackRequestIsRefusedAndOtherHostsAreUnaffected) {
    pin(std::nullopt);
    auto pinnedServer = startServer(TestPKI::get().pinned);
    auto trustedServer = startServer(TestPKI::get().trusted);

    const auto loopback = stateFailure(pinnedServer->url());
    ASSERT_TRUE(loopback);
    EXPECT_EQ(loopback->kind(), NetworkFailure::Kind::transport);
    EXPECT_TRUE(stateFailure(trustedServer->url()));
    EXPECT_FALSE(stateFailure(trustedServer->url(QStringLiteral("localhost"))));
    EXPECT_EQ(pinnedServer->requests().size() + trustedServer->requests().size(), 1);

    // An empty file is no pin either.
    pin(QByteArray());
    EXPECT_TRUE(stateFailure(pinnedServer->url()));
    EXPECT_EQ(pinnedServer->requests().size(), 0);
}

TEST_F(ServerTrustTest, HostNameForTheSameServerGetsOrdinaryValidation) {
    // The pinned self-signed certificate is refused when the server is reached by name...
    auto pinnedServer = startServer(TestPKI::get().pinned);
    const auto byName = stateFailure(pinnedServer->url(QStringLiteral("localhost")));
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->kind(), NetworkFailure::Kind::transport);
    EXPECT_EQ(pinnedServer->requests().size(), 0);
    // ...and a certificate that is not the pin passes there when an authority vouches for it.
    auto trustedServer = startServer(TestPKI::get().trusted);
    EXPECT_FALSE(stateFailure(trustedServer->url(QStringLiteral("localhost"))));
}

TEST_F(ServerTrustTest, PinIsReadAfreshForEveryConnection) {
    auto server = startServer(TestPKI::get().stranger);
    EXPECT_TRUE(stateFailure(server->url()));
    pin(TestPKI::get().stranger.der());
    EXPECT_FALSE(stateFailure(server->url()));
    pin(TestPKI::get().pinned.der());
    EXPECT_TRUE(stateFailure(server->url()));
    EXPECT_EQ(server->requests().size(), 1);
}

TEST_F(ServerTrustTest, PushoverRequestsToTheLoopbackAddressArePinnedToo) {
    auto server = startServer(TestPKI::get().trusted);
    setPushoverHost(server->authority());
    const auto result = awaitWithin(Network::cancelTag(access(), QString(64, u'f')));
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind(), NetworkFailure::Kind::transport);
    EXPECT_EQ(server->requests().size(), 0);

    setPushoverHost(server->authority(QStringLiteral("localhost")));
    const auto byName = awaitWithin(Network::cancelTag(access(), QString(64, u'f')));
    ASSERT_TRUE(byName);
    EXPECT_TRUE(*byName);
}
