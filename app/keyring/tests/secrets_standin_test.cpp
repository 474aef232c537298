// The keyring layer against a Secret Service stand-in on a private bus (scripts/with-keyring
// --no-keyring; the stand-in is tests/standin_secret_service.py) that the test locks and unlocks,
// slows down, silences, ends and starts again: faults the real daemon cannot be made to show on
// demand. Each row is a moment in a tray process's life.
#include "app/keyring/secret_cache.h"
#include "app/keyring/secrets.h"

#include "standin_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string_view>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace {

using namespace std::chrono_literals;
using Kind = SecretAnswer::Kind;

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

class StandIn : public StandInService {
public:
    StandIn() : StandInService(QStringLiteral(STANDIN_SERVICE)) {}
};

bool keepassxcLocked(bool locked) {
    return StandIn::steer("SetKeePassXC", g_variant_new_boolean(locked)) &&
           StandIn::steer("SetLocked", g_variant_new_boolean(locked));
}

TEST(SecretsWithStandIn, AKeyringThroughItsFaults) {
    const QString account = QStringLiteral("pushover-token");
    StandIn service;
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(SecretCache::writeNow(account, QStringLiteral("first")).ok());

    struct Row {
        const char* name;
        std::function<bool()> act;
        Kind read;
        // What the copy in memory holds once it asked again.
        QString remembered;
    };
    const Row rows[] = {
        {"answering", [] { return true; }, Kind::value, QStringLiteral("first")},
        {"locked", [] { return StandIn::steer("SetLocked", g_variant_new_boolean(TRUE)); },
         Kind::unreadable, QStringLiteral("first")},
        {"unlocked again", [] { return StandIn::steer("SetLocked", g_variant_new_boolean(FALSE)); },
         Kind::value, QStringLiteral("first")},
        {"slow, within the read's limit",
         [] { return StandIn::steer("SetDelay", g_variant_new_double(2)); }, Kind::value,
         QStringLiteral("first")},
        {"silent",
         [] {
             return StandIn::steer("SetDelay", g_variant_new_double(0)) &&
                    StandIn::steer("SetSilent", g_variant_new_boolean(TRUE));
         },
         Kind::unreadable, QStringLiteral("first")},
        {"answering again",
         [] { return StandIn::steer("SetSilent", g_variant_new_boolean(FALSE)); }, Kind::value,
         QStringLiteral("first")},
        // KeePassXC lists nothing for a locked database and opens its unlock dialog at each
        // search: the read neither takes that for "no such item" nor searches.
        {"KeePassXC, locked", [] { return keepassxcLocked(true); }, Kind::unreadable,
         QStringLiteral("first")},
        {"KeePassXC, unlocked", [] { return keepassxcLocked(false); }, Kind::value,
         QStringLiteral("first")},
        {"gone",
         [&] {
             service.stop();
             return true;
         },
         Kind::unreadable, QStringLiteral("first")},
        // A new keyring without the item: "no such item" is an answer, taken as such.
        {"back, empty", [&] { return service.start(); }, Kind::absent, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.act());
        EXPECT_EQ(Secrets::read(account).kind, row.read);
        SecretCache::refresh(account);
        ASSERT_TRUE(eventually([&] {
            return SecretCache::unreadable(account) == (row.read == Kind::unreadable) &&
                   SecretCache::recall(account) == row.remembered;
        })) << "remembered "
            << SecretCache::recall(account).value_or(QStringLiteral("nothing")).toStdString();
        if (std::string_view(row.name).starts_with("KeePassXC")) {
            EXPECT_EQ(StandIn::prompts(), 0) << "a read opened KeePassXC's unlock dialog";
        }
    }
}

// A save into a locked KeePassXC asks for the database to be unlocked before it looks for the
// item; refused, it fails and stores nothing beside the item; once unlocked, it replaces the item.
TEST(SecretsWithStandIn, ASaveIntoALockedKeePassXCNeverAddsASecondItem) {
    const QString account = QStringLiteral("manual-meetings");
    StandIn service;
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(Secrets::set(account, QStringLiteral("[stored]")).ok());
    ASSERT_TRUE(keepassxcLocked(true));
    EXPECT_FALSE(Secrets::set(account, QStringLiteral("[]")).ok());
    EXPECT_EQ(StandIn::prompts(), 1);
    ASSERT_TRUE(keepassxcLocked(false));
    EXPECT_EQ(Secrets::read(account), SecretAnswer::of(QStringLiteral("[stored]")));
    ASSERT_TRUE(Secrets::set(account, QStringLiteral("[edited]")).ok());
    EXPECT_EQ(Secrets::read(account), SecretAnswer::of(QStringLiteral("[edited]")));
}

// A save that waits for the user to unlock the keyring is known to be under way until it ends.
TEST(SecretsWithStandIn, ASaveWaitingForAnUnlockIsUnderWayUntilItEnds) {
    const QString account = QStringLiteral("manual-meetings");
    StandIn service;
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(StandIn::steer("SetPromptHeld", g_variant_new_boolean(TRUE)));
    ASSERT_TRUE(StandIn::steer("SetLocked", g_variant_new_boolean(TRUE)));
    EXPECT_TRUE(SecretCache::writesUnderWay().isEmpty());

    static_cast<void>(SecretCache::write(account, QStringLiteral("[waited]")));
    EXPECT_EQ(SecretCache::writesUnderWay(), QStringList{account});
    ASSERT_TRUE(eventually([] { return StandIn::promptsWaiting() == 1; }));
    QThread::msleep(500);
    EXPECT_EQ(SecretCache::writesUnderWay(), QStringList{account}) << "still at the prompt";

    ASSERT_TRUE(StandIn::steer("ReleasePrompt", nullptr));
    ASSERT_TRUE(eventually([] { return SecretCache::writesUnderWay().isEmpty(); }));
    EXPECT_EQ(Secrets::read(account), SecretAnswer::of(QStringLiteral("[waited]")));
}

// A read that began before a save and answers after it (with the value as it was when asked)
// does not put the old value back.
TEST(SecretsWithStandIn, ASaveWinsOverAnOlderRead) {
    const QString account = QStringLiteral("server-token");
    StandIn service;
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(SecretCache::writeNow(account, QStringLiteral("old")).ok());
    ASSERT_TRUE(StandIn::steer("SetDelay", g_variant_new_double(1.5)));

    SecretCache::refresh(account);
    QThread::msleep(300);
    ASSERT_TRUE(SecretCache::writeNow(account, QStringLiteral("new")).ok());
    QThread::msleep(2500);
    EXPECT_EQ(SecretCache::recall(account), QStringLiteral("new"));
    EXPECT_EQ(Secrets::read(account), SecretAnswer::of(QStringLiteral("new")));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
