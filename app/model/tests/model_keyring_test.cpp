// Runs on a private bus where the Secret Service's name belongs to a process that never answers
// (see model_keyring.cmake): the model's alert cycle must not wait for the keyring.
#include "model_harness.h"

#include "app/keyring/secret_cache.h"
#include "app/keyring/secrets.h"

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

// The model starts without waiting for the keyring (the manual meetings are read behind it); a
// pass with a meeting due puts it on screen, and the phone path, which needs the Pushover token,
// stays quiet.
TEST_F(ModelWithStuckKeyring, TheScreenAlertGoesUpAndThePhonePathStaysQuiet) {
    services.secrets = SecretStore::keyring();
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    start();
    const QString token = QStringLiteral("pushover-token");
    // The keyring never answered: no credential is known, none is taken as empty.
    ASSERT_TRUE(eventually([&] { return SecretCache::unreadable(token); }));
    EXPECT_FALSE(SecretCache::recall(token).has_value());

    for (const double at : {begins - 60, begins - 59}) {
        ASSERT_TRUE(tickAt(at));
        EXPECT_EQ(model().overlay().eventID(), meeting.id);
        EXPECT_TRUE(model().busyPush().isEmpty());
    }
    // The user is told what waits, and nothing was asked of the keyring on the main thread.
    EXPECT_TRUE(model().keyringWaits());
    EXPECT_EQ(Secrets::mainThreadCalls(), 0);
}

} // namespace
