// The keyring layer against a Secret Service stand-in on a private bus (scripts/with-keyring
// --no-keyring; the stand-in is tests/standin_secret_service.py) that the test locks and unlocks,
// slows down, silences, ends and starts again: faults the real daemon cannot be made to show on
// demand. Each row is a moment in a tray process's life.
#include "app/keyring/secret_cache.h"
#include "app/keyring/secrets.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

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

class StandIn {
public:
    ~StandIn() { stop(); }

    bool start() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(STANDIN_SERVICE)});
        return m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "ready";
    }
    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Calls one of the stand-in's steering methods with one argument.
    static bool steer(const char* method, GVariant* argument) {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus)
            return false;
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.secrets", "/dev/hourward/StandIn", "dev.hourward.StandIn", method,
            g_variant_new_tuple(&argument, 1), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            nullptr);
        g_object_unref(bus);
        if (!reply)
            return false;
        g_variant_unref(reply);
        return true;
    }

private:
    QProcess m_process;
};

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
    }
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
