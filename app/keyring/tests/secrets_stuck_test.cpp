// Runs on a private bus where the Secret Service's name belongs to a process that never answers
// (see secrets.cmake): every call must come back on its own deadline, empty or failed.
#include "app/keyring/secrets.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

class SecretsWithStuckService : public testing::Test {
protected:
    void SetUp() override {
        m_service.start(QStringLiteral(STUCK_SERVICE), {});
        ASSERT_TRUE(m_service.waitForReadyRead(10000));
        ASSERT_EQ(m_service.readLine().trimmed(), QByteArray("ready"));
    }
    void TearDown() override {
        m_service.kill();
        m_service.waitForFinished(5000);
    }

    QProcess m_service;
};

TEST_F(SecretsWithStuckService, ReadsGiveUpUnreadable) {
    EXPECT_EQ(Secrets::read(QStringLiteral("pushover-token")).kind, SecretAnswer::Kind::unreadable);
}

TEST_F(SecretsWithStuckService, WritesGiveUpFailed) {
    const auto written = Secrets::set(QStringLiteral("server-token"), QStringLiteral("abc"));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), SecretError::writeFailed);
}

} // namespace
