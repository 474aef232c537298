// The keyring through a tray process's weeks, on a real GNOME Keyring in a private session
// (scripts/with-keyring): locked and unlocked under the process, saves racing reads, writes
// flushed at quit, and the keyring's threads coming and going without leaving anything behind.
#include "app/keyring/secret_cache.h"
#include "app/keyring/secrets.h"

#include "keyring_probe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace {

using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

qsizetype openDescriptors() {
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files | QDir::Dirs)
        .size();
}

qsizetype threads() {
    return QDir(QStringLiteral("/proc/self/task"))
        .entryList(QDir::NoDotAndDotDot | QDir::Dirs)
        .size();
}

class SecretsLifecycle : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(KeyringProbe::serviceOnBus()) << "run under scripts/with-keyring";
        ASSERT_TRUE(KeyringProbe::available());
        ASSERT_TRUE(KeyringProbe::unlockLogin());
    }
    void TearDown() override { EXPECT_TRUE(KeyringProbe::unlockLogin()); }
};

// Each read names what it found; a locked keyring is never "no such item".
TEST_F(SecretsLifecycle, ReadsAnswerValueAbsentOrUnreadable) {
    ASSERT_TRUE(Secrets::set(QStringLiteral("kinds"), QStringLiteral("stored")).ok());
    struct Case {
        const char* name;
        bool locked;
        const char* account;
        SecretAnswer expected;
    };
    const Case cases[] = {
        {"stored item", false, "kinds", SecretAnswer::of(QStringLiteral("stored"))},
        {"no such item", false, "never-stored", SecretAnswer::none()},
        {"stored item, keyring locked", true, "kinds", SecretAnswer::unknown()},
        {"no such item, keyring locked", true, "never-stored", SecretAnswer::none()},
        {"stored item, unlocked again", false, "kinds", SecretAnswer::of(QStringLiteral("stored"))},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(test.locked ? KeyringProbe::lockAll() : KeyringProbe::unlockLogin());
        const SecretAnswer answer = Secrets::read(QString::fromLatin1(test.account));
        EXPECT_EQ(answer.kind, test.expected.kind);
        EXPECT_EQ(answer.text, test.expected.text);
    }
}

// The copy in memory keeps the last good value while the keyring is locked, says the keyring
// cannot be read, and takes the stored value again once it is unlocked.
TEST_F(SecretsLifecycle, TheCopyInMemoryKeepsTheLastGoodValueWhileLocked) {
    const QString account = QStringLiteral("pushover-token");
    ASSERT_TRUE(SecretCache::writeNow(account, QStringLiteral("good-token")).ok());
    ASSERT_TRUE(KeyringProbe::lockAll());
    SecretCache::refresh(account);
    ASSERT_TRUE(eventually([&] { return SecretCache::unreadable(account); }));
    EXPECT_EQ(SecretCache::recall(account), QStringLiteral("good-token"));

    ASSERT_TRUE(KeyringProbe::unlockLogin());
    // As "hourward --set-secret" would, past this process's copy.
    ASSERT_TRUE(Secrets::set(account, QStringLiteral("set-elsewhere")).ok());
    SecretCache::refresh(account);
    ASSERT_TRUE(eventually([&] { return !SecretCache::unreadable(account); }));
    EXPECT_EQ(SecretCache::recall(account), QStringLiteral("set-elsewhere"));
}

// A read under way while a save finishes does not put the old value back.
TEST_F(SecretsLifecycle, AReadBegunBeforeASaveNeverReplacesIt) {
    const QString account = QStringLiteral("server-token");
    ASSERT_TRUE(Secrets::set(account, QStringLiteral("old")).ok());
    for (int round = 0; round < 20; ++round) {
        SecretCache::refresh(account);
        const QString saved = QStringLiteral("new-%1").arg(round);
        ASSERT_TRUE(SecretCache::writeNow(account, saved).ok());
        QThread::msleep(200);
        ASSERT_EQ(SecretCache::recall(account), saved) << "round " << round;
    }
}

// Writes handed over just before quitting are in the keyring when the flush returns.
TEST_F(SecretsLifecycle, FlushWaitsForWritesInFlight) {
    for (int n = 0; n < 5; ++n)
        static_cast<void>(
            SecretCache::write(QStringLiteral("flushed-%1").arg(n), QStringLiteral("v")));
    ASSERT_TRUE(SecretCache::flush(5s));
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(Secrets::read(QStringLiteral("flushed-%1").arg(n)),
                  SecretAnswer::of(QStringLiteral("v")));
}

// Many reads and writes, the keyring's idle threads ending between them: the process's open
// descriptors and threads stay where they were.
TEST_F(SecretsLifecycle, DescriptorsAndThreadsStayFlatAcrossThreadExpiries) {
    constexpr auto kExpiry = 30ms;
    SecretCache::setIdleThreadExpiry(kExpiry);
    const QStringList accounts{QStringLiteral("pushover-user"), QStringLiteral("pushover-token"),
                               QStringLiteral("server-token")};
    const auto round = [&](int n) {
        for (const QString& account : accounts)
            SecretCache::refresh(account);
        ASSERT_TRUE(SecretCache::writeNow(QStringLiteral("churn"), QString::number(n)).ok());
        QThread::msleep(static_cast<unsigned long>(kExpiry.count()) * 4);
    };
    for (int n = 0; n < 5; ++n)
        round(n);
    const qsizetype descriptorsBefore = openDescriptors();
    const qsizetype threadsBefore = threads();
    for (int n = 0; n < 150; ++n)
        round(n);
    // GLib's own pools keep an idle worker for up to 15 s; only what outlives that is a leak.
    const bool settled = eventually(
        [&] {
            return openDescriptors() <= descriptorsBefore + 2 && threads() <= threadsBefore + 2;
        },
        30s);
    std::printf("descriptors %lld -> %lld, threads %lld -> %lld over 150 rounds\n",
                static_cast<long long>(descriptorsBefore),
                static_cast<long long>(openDescriptors()), static_cast<long long>(threadsBefore),
                static_cast<long long>(threads()));
    EXPECT_TRUE(settled);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
