#include "feed_test_server.h"

#include <QSslConfiguration>

namespace {

const TestCertificate& trustedLeaf() {
    static const TestCertificate leaf = [] {
        const TestCertificate authority =
            TestCertificates::authority(QStringLiteral("Hourward Feed Test Authority"));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // Added to the existing authorities, not put in their place. Configurations copied from
        // the default earlier do not gain it.
        configuration.addCaCertificate(authority.certificate);
        QSslConfiguration::setDefaultConfiguration(configuration);
        return TestCertificates::issuedBy(
            authority, {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
    }();
    return leaf;
}

} // namespace

FeedTestServer::FeedTestServer()
    : server(std::make_unique<HttpsTestServer>(QList<QSslCertificate>{trustedLeaf().certificate},
                                               trustedLeaf().key)) {}

QUrl FeedTestServer::url(const QString& path) const {
    QUrl at = server->url();
    at.setPath(path);
    return at;
}

TestResponse calendarResponse(const QByteArray& body,
                              QList<std::pair<QByteArray, QByteArray>> headers) {
    TestResponse response;
    response.body = body;
    // Goes first, ahead of the caller's own headers.
    headers.prepend({"Content-Type", "text/calendar; charset=utf-8"});
    response.headers = std::move(headers);
    return response;
}
