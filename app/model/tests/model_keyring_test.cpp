// Runs on a private bus where the Secret Service's name belongs to a process that never answers
// (see model_keyring.cmake): the model's alert cycle must not wait for the keyring.
#include "model_harness.h"

#include "app/net/secret_cache.h"

#include <QProcess>

namespace {

class ModelWithStuckKeyring : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        m_service.start(QStringLiteral(STUCK_SERVICE), {});
        ASSERT_TRUE(m_service.waitForReadyRead(10000));
        ASSERT_EQ(m_service.readLine().trimmed(), QByteArray("ready"));
    }
    void TearDown() override {
        ModelTest::TearDown();
        m_service.kill();
        m_service.waitForFinished(5000);
    }

    QProcess m_service;
};

TEST_F(ModelWithStuckKeyring, TheScreenAlertGoesUpWhileTheKeyringIsSilent) {
    services.secrets = SecretStore::keyring();
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    start();

    // Without a server the phone alert is sent from here, and it needs the Pushover token.
    ASSERT_TRUE(tickAt(begins - 60));
    EXPECT_EQ(model().overlay().eventID(), meeting.id);
    EXPECT_FALSE(SecretCache::recall(QStringLiteral("pushover-token")).has_value())
        << "the keyring has not answered yet";

    // Once it gives up, the token reads as missing and the phone path stays quiet.
    ASSERT_TRUE(eventually(
        [] { return SecretCache::recall(QStringLiteral("pushover-token")).has_value(); }));
    ASSERT_TRUE(tickAt(begins - 59));
    EXPECT_TRUE(model().busyPush().isEmpty());
    EXPECT_EQ(model().overlay().eventID(), meeting.id);
}

} // namespace
