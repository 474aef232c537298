// The model with the real keyring store in front of a KeePassXC whose database gets locked (the
// Secret Service stand-in in its KeePassXC mode, on a private bus from scripts/with-keyring): a
// locked database lists nothing, and that must never read as "nothing stored".
#include "model_harness.h"

#include "app/keyring/secret_cache.h"
#include "app/keyring/secrets.h"
#include "app/model/model_texts.h"

#include "standin_service.h"

#include <QJsonDocument>

namespace {

const QString kToken = QStringLiteral("pushover-token");
const QString kManual = QStringLiteral("manual-meetings");

bool keepassxcLocked(bool locked) {
    return StandInService::steer("SetKeePassXC", g_variant_new_boolean(TRUE)) &&
           StandInService::steer("SetLocked", g_variant_new_boolean(locked));
}

QStringList storedTitles() {
    const QJsonDocument document = QJsonDocument::fromJson(Secrets::read(kManual).text.toUtf8());
    QStringList titles;
    for (const Meeting& meeting :
         Meeting::listFromJson(document.array()).value_or(QList<Meeting>{}))
        titles.append(meeting.title);
    return titles;
}

class ModelWithKeePassXC : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_TRUE(m_service.start());
        const Meeting stored{QStringLiteral("s"),
                             QStringLiteral("Stored"),
                             T0 + 7200,
                             T0 + 9000,
                             ModelTexts::addedCalendar,
                             std::nullopt,
                             QStringLiteral("manual"),
                             false,
                             false};
        ASSERT_TRUE(Secrets::set(kToken, QStringLiteral("a-pushover-token-of-30-letters")).ok());
        ASSERT_TRUE(
            Secrets::set(kManual, QString::fromUtf8(QJsonDocument(Meeting::toJsonArray({stored}))
                                                        .toJson(QJsonDocument::Compact)))
                .ok());
    }
    void TearDown() override {
        ModelTest::TearDown();
        m_service.stop();
    }

    StandInService m_service{QStringLiteral(STANDIN_SERVICE)};
};

TEST_F(ModelWithKeePassXC, ALockedDatabaseKeepsTheTokenAndTheStoredMeetings) {
    // Started while the database is locked: the stored list is not known, so a meeting added now
    // waits in memory, and nothing asks for the database to be unlocked behind the user's back.
    ASSERT_TRUE(keepassxcLocked(true));
    services.secrets = SecretStore::keyring();
    start();
    double at = T0;
    ASSERT_TRUE(eventually([&] {
        static_cast<void>(tickAt(at += 1));
        return model().keyringWaits() && SecretCache::unreadable(kToken) &&
               SecretCache::unreadable(kManual);
    }));
    EXPECT_FALSE(SecretCache::recall(kToken).has_value()) << "a locked database read as empty";
    // The model takes the list's answer on its own thread.
    idle(200);
    ASSERT_TRUE(finish(model().addMeeting(QStringLiteral("Call"), T0 + 600, 30, QString())));
    EXPECT_EQ(model().notice(), ModelTexts::addedMeetingsWaitForKeyring);
    for (int n = 0; n < 12; ++n)
        ASSERT_TRUE(tickAt(at += 1));
    EXPECT_EQ(StandInService::prompts(), 0) << "a background read opened the unlock dialog";

    // Opened: the added meeting joins the stored one, and the token is read.
    ASSERT_TRUE(keepassxcLocked(false));
    ASSERT_TRUE(eventually([&] {
        static_cast<void>(tickAt(at += 1));
        return !model().keyringWaits() &&
               storedTitles() == QStringList{QStringLiteral("Stored"), QStringLiteral("Call")};
    })) << storedTitles().join(u',').toStdString();
    EXPECT_EQ(SecretCache::recall(kToken), QStringLiteral("a-pushover-token-of-30-letters"));

    // Locked again while running: the token read is kept, and the user is told the keyring waits.
    ASSERT_TRUE(keepassxcLocked(true));
    // The copy in memory is asked again within a minute; here at once.
    SecretCache::refresh(kToken);
    ASSERT_TRUE(eventually([&] {
        static_cast<void>(tickAt(at += 1));
        return model().keyringWaits();
    }));
    EXPECT_EQ(model().keyringStatus(), ModelTexts::keyringWaits);
    EXPECT_EQ(SecretCache::recall(kToken), QStringLiteral("a-pushover-token-of-30-letters"));
    EXPECT_EQ(StandInService::prompts(), 0);
}

} // namespace
