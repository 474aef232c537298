// The clients with nothing replaced: credentials from a real keyring, settings and the pinned
// certificate from the user's configuration folder, all read when each request is made, as the
// application's callers do. Runs only under scripts/with-keyring, which gives it a private keyring
// and configuration folder.

#include "app/keyring/secrets.h"
#include "app/platform/resource_folder.h"
#include "app/platform/settings.h"
#include "https_test_server.h"
#include "net/network.h"
#include "net/server_trust.h"
#include "test_certificates.h"
#include "testing/bounded_wait.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Guards the user's real keyring and settings: the test overwrites both, so it must stop before
// its first write unless the folder name carries this marker. An unset variable reads as empty and
// fails the check.
bool insidePrivateSession() {
    return qEnvironmentVariable("XDG_CONFIG_HOME").contains(QStringLiteral("hourward-keyring."));
}

// Call this anew for each request. Reusing an earlier result would hide the changed token and the
// removed pin, which the test relies on being noticed.
NetworkAccess storedAccess() {
    const Settings settings;
    return NetworkAccess{.serverURL = settings.serverURL(),
                         .serverToken = Secrets::get(QStringLiteral("server-token")),
                         .pushoverAPIHost = settings.pushoverAPIHost(),
                         .pushoverUser = Secrets::get(QStringLiteral("pushover-user")),
                         .pushoverToken = Secrets::get(QStringLiteral("pushover-token")),
                         .timeout = Network::requestTimeout,
                         .pinLocations = ServerTrust::pinLocations(ResourceFolder::path())};
}

} // namespace

// The order matters: the pin is written before the first request, the recorded requests are
// checked by position, and the pin is removed last.
TEST(NetworkKeyring, RequestsUseStoredCredentialsAndTheUsersPin) {
    ASSERT_TRUE(insidePrivateSession()) << "run under scripts/with-keyring: this test writes "
                                           "credentials and settings";
    // Nothing on the system vouches for a certificate made here, so a successful request has to
    // come from the pin.
    const TestCertificate certificate =
        TestCertificates::selfSigned({QStringLiteral("hourward.test")});
    // On Linux this location follows XDG_CONFIG_HOME, so the pin lands in the private folder
    // checked above.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Hourward";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile pin(folder + "/hourward-server.cer");
    ASSERT_TRUE(pin.open(QIODevice::WriteOnly));
    pin.write(certificate.der());
    pin.close();
    // Ties the file just written to the path the client looks in; otherwise a wrong folder would
    // only show up later as a refused connection.
    EXPECT_EQ(ServerTrust::pinLocations(ResourceFolder::path()).last(), pin.fileName());

    HttpsTestServer server({certificate.certificate}, certificate.key);
    server.respond([](const RecordedRequest& request) {
        if (request.target == "/1/messages.json")
            return TestResponse::json(QByteArray(R"({"status":1,"receipt":"R"})"));
        return TestResponse::json(QByteArray(R"({"ok":true})"));
    });
    // Both clients are pointed at the one test server, so their requests end up in a single list.
    Settings settings;
    settings.setServerURL(server.url().toString());
    settings.setPushoverAPIHost(server.authority());

    // Each credential repeats its own letter, so a stale or swapped one is easy to recognise in
    // the recorded requests.
    const QString firstToken(40, u'a');
    const QString secondToken(40, u'b');
    const QString user(30, u'u');
    const QString appToken(30, u't');
    ASSERT_TRUE(Secrets::set(QStringLiteral("server-token"), firstToken));
    ASSERT_TRUE(Secrets::set(QStringLiteral("pushover-user"), user));
    ASSERT_TRUE(Secrets::set(QStringLiteral("pushover-token"), appToken));

    const auto first =
        awaitWithin(Network::server<OKResponse>(storedAccess(), QStringLiteral("ack"), "{}"));
    // The outer value is checked before it is dereferenced; the inner one then holds either the
    // response or the error printed here.
    ASSERT_TRUE(first);
    ASSERT_TRUE(*first) << first->error().text().toStdString();

    // The token is read again for every request.
    ASSERT_TRUE(Secrets::set(QStringLiteral("server-token"), secondToken));
    const auto second =
        awaitWithin(Network::server<OKResponse>(storedAccess(), QStringLiteral("ack"), "{}"));
    ASSERT_TRUE(second);
    ASSERT_TRUE(*second);

    Meeting meeting;
    meeting.id = QString(64, u'c');
    meeting.title = QStringLiteral("Planning");
    // The start is 60 after the clock's fixed 1,800,000,000 and the end 3,600 after it, so the
    // meeting is still ahead whenever the test runs.
    meeting.start = 1'800'000'060;
    meeting.end = 1'800'003'600;
    const ManualClock clock(1'800'000'000);
    const auto pushed = awaitWithin(Network::push(storedAccess(), meeting, false, clock));
    ASSERT_TRUE(pushed);
    ASSERT_TRUE(*pushed) << pushed->error().text().toStdString();
    // The receipt comes from the server's canned answer above, which shows that the reply was
    // parsed and not just accepted.
    EXPECT_EQ(pushed->value(), QStringLiteral("R"));

    // Two acks and one push. The count is asserted first because the lines below index into the
    // list.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer " + firstToken.toLatin1());
    EXPECT_EQ(server.requests()[1].header("Authorization"), "Bearer " + secondToken.toLatin1());
    const QByteArray form = server.requests()[2].body;
    // The ampersands on both sides make the whole field match, not just a prefix of it. The user
    // is expected as the last field, so nothing may follow it.
    EXPECT_TRUE(form.contains("&token=" + appToken.toLatin1() + "&")) << form.toStdString();
    EXPECT_TRUE(form.endsWith("&user=" + user.toLatin1())) << form.toStdString();

    // Without the pin the same server is refused.
    ASSERT_TRUE(QFile::remove(pin.fileName()));
    const auto unpinned =
        awaitWithin(Network::server<OKResponse>(storedAccess(), QStringLiteral("ack"), "{}"));
    ASSERT_TRUE(unpinned);
    ASSERT_FALSE(*unpinned);
    // The refusal has to come before any HTTP exchange: the failure is a transport one and the
    // count stays at 3, so the server recorded no further request or token.
    EXPECT_EQ(unpinned->error().kind(), NetworkFailure::Kind::transport);
    EXPECT_EQ(server.requests().size(), 3);
}
