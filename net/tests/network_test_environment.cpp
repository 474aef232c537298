#include "network_test_environment.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>

#include <chrono>

const TestPKI& TestPKI::get() {
    static const TestPKI pki = [] {
        TestPKI made;
        made.pinned = TestCertificates::selfSigned({QStringLiteral("hourward.test")});
        made.stranger = TestCertificates::selfSigned(
            {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
        made.authority = TestCertificates::authority(QStringLiteral("Hourward Test Authority"));
        made.intermediate = TestCertificates::issuedBy(
            made.authority, {QStringLiteral("Hourward Test Intermediate")}, true);
        made.chainedLeaf =
            TestCertificates::issuedBy(made.intermediate, {QStringLiteral("127.0.0.1")});
        made.trusted = TestCertificates::issuedBy(
            made.authority, {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(made.authority.certificate);
        QSslConfiguration::setDefaultConfiguration(configuration);
        return made;
    }();
    return pki;
}

void NetworkTest::SetUp() {
    ASSERT_TRUE(m_folder.isValid());
    (void)TestPKI::get();
    pin(TestPKI::get().pinned.der());
    m_secrets.insert(QStringLiteral("server-token"), serverToken);
    m_secrets.insert(QStringLiteral("pushover-user"), pushoverUser);
    m_secrets.insert(QStringLiteral("pushover-token"), pushoverToken);
}

NetworkAccess NetworkTest::access() const {
    return NetworkAccess{
        .serverURL = m_serverURL,
        .serverToken = m_secrets.value(QStringLiteral("server-token")),
        .pushoverAPIHost = m_pushoverHost,
        .pushoverUser = m_secrets.value(QStringLiteral("pushover-user")),
        .pushoverToken = m_secrets.value(QStringLiteral("pushover-token")),
        .timeout = m_timeout,
        .pinLocations = {m_folder.filePath(QStringLiteral("hourward-server.cer"))}};
}

void NetworkTest::setServerURL(const QString& url) {
    m_serverURL = url;
}

void NetworkTest::setPushoverHost(const QString& host) {
    m_pushoverHost = host;
}

void NetworkTest::setSecret(const QString& account, const QString& value) {
    m_secrets.insert(account, value);
}

void NetworkTest::pin(const std::optional<QByteArray>& der) {
    QFile file(m_folder.filePath(QStringLiteral("hourward-server.cer")));
    if (!der) {
        file.remove();
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(*der), der->size());
}

std::unique_ptr<HttpsTestServer>
NetworkTest::startServer(const TestCertificate& leaf, const QList<QSslCertificate>& intermediates) {
    auto server = std::make_unique<HttpsTestServer>(
        QList<QSslCertificate>{leaf.certificate} + intermediates, leaf.key);
    server->respondWith(TestResponse::json(QByteArray(R"({"ok":true})")));
    return server;
}
