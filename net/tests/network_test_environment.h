#pragma once

#include "https_test_server.h"
#include "net/network_access.h"
#include "test_certificates.h"
#include "testing/bounded_wait.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

// The certificates of the network tests, made once per test program. The test program trusts
// `authority` as if it were a public authority, so certificates it issued pass ordinary
// validation.
struct TestPKI {
    // Self-signed, issued for another name than the address it is served at: the pin.
    TestCertificate pinned;
    // Self-signed for 127.0.0.1 and localhost, never pinned.
    TestCertificate stranger;
    TestCertificate authority;
    TestCertificate intermediate;
    // Issued by `intermediate` for 127.0.0.1.
    TestCertificate chainedLeaf;
    // Issued by `authority` for 127.0.0.1 and localhost: passes ordinary validation.
    TestCertificate trusted;

    static const TestPKI& get();
};

inline const QString serverToken = QStringLiteral("s3rv3r-t0ken-0123456789abcdefghij"); // 33
inline const QString pushoverUser = QStringLiteral("uQiRzpo4DXghDmr9QzzfQu27cmVRsG");   // 30
inline const QString pushoverToken = QStringLiteral("azGDORePK8gMaC0QOYAMyEEuzJnyUi");  // 30

// Each test gets its own server address, Pushover host (the service's own until a test sets one),
// pin location and credentials, all held in memory, and
// requests time out after 10 seconds (`m_timeout`) so a fault shows before the test's own limit.
class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override;

    void setServerURL(const QString& url);
    void setPushoverHost(const QString& host);
    void setSecret(const QString& account, const QString& value);
    // The pinned certificate file holds `der`; without a value there is no file.
    void pin(const std::optional<QByteArray>& der);
    // What a request made now carries: the addresses, the credentials, the timeout and the pin
    // location of this test.
    [[nodiscard]] NetworkAccess access() const;

    // A server presenting `leaf` followed by `intermediates`, answering {"ok":true}.
    [[nodiscard]] static std::unique_ptr<HttpsTestServer>
    startServer(const TestCertificate& leaf, const QList<QSslCertificate>& intermediates = {});

    QTemporaryDir m_folder;
    QString m_serverURL;
    QString m_pushoverHost = QStringLiteral("api.pushover.net");
    QMap<QString, QString> m_secrets;
    std::chrono::milliseconds m_timeout{std::chrono::seconds(10)};
};
