#include "app/platform/system_activity.h"
#include "app/platform/system_wake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// A stand-in for logind on a private bus: hands out the read end of a pipe as the inhibitor lock,
// so the test can tell whether the holder still keeps its copy open.
class FakeLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogin() override {
        if (writeEnd >= 0)
            ::close(writeEnd);
    }

    QStringList inhibitArguments;
    int readEnd = -1;
    int writeEnd = -1;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        inhibitArguments = {what, who, why, mode};
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        readEnd = ends[0];
        writeEnd = ends[1];
        QDBusUnixFileDescriptor lock(readEnd);
        ::close(readEnd);
        return lock;
    }
};

// A private message bus (a real dbus-daemon) standing in for the system bus.
class PrivateBus : public testing::Test {
protected:
    void SetUp() override {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        ASSERT_TRUE(m_daemon.waitForStarted(10000));
        while (!m_daemon.canReadLine())
            ASSERT_TRUE(m_daemon.waitForReadyRead(10000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_service = QDBusConnection::connectToBus(m_address, QStringLiteral("logind-side"));
        m_client = QDBusConnection::connectToBus(m_address, QStringLiteral("hourward-side"));
        ASSERT_TRUE(m_service.isConnected());
        ASSERT_TRUE(m_client.isConnected());
        ASSERT_TRUE(m_service.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(m_service.registerObject(QStringLiteral("/org/freedesktop/login1"), &m_login,
                                             QDBusConnection::ExportAllSlots));
    }

    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("logind-side"));
        QDBusConnection::disconnectFromBus(QStringLiteral("hourward-side"));
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    void sendPrepareForSleep(bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << starting;
        ASSERT_TRUE(m_service.send(signal));
    }

    QProcess m_daemon;
    QString m_address;
    QDBusConnection m_service{QStringLiteral("unset")};
    QDBusConnection m_client{QStringLiteral("unset")};
    FakeLogin m_login;
};

// How many descriptors of this process read from the pipe whose write end is `writeEnd`.
int readersInProcess(int writeEnd) {
    struct stat pipeStat {};
    if (::fstat(writeEnd, &pipeStat) != 0)
        return -1;
    int readers = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& name : descriptors.entryList(QDir::Files | QDir::System)) {
        const int fd = name.toInt();
        struct stat fdStat {};
        if (fd == writeEnd || ::fstat(fd, &fdStat) != 0 || fdStat.st_ino != pipeStat.st_ino ||
            !S_ISFIFO(fdStat.st_mode))
            continue;
        if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY)
            ++readers;
    }
    return readers;
}

// The bus library passes the lock through messages that its own thread frees a little later, so
// the count is read only once it has stayed the same for a while (or the time is up).
int settledReaders(int writeEnd, int until) {
    QDeadlineTimer deadline(10000);
    int stableFor = 0;
    int last = readersInProcess(writeEnd);
    while (!deadline.hasExpired() && last != until && stableFor < 10) {
        QTest::qWait(50);
        const int now = readersInProcess(writeEnd);
        stableFor = now == last ? stableFor + 1 : 0;
        last = now;
    }
    return last;
}

TEST_F(PrivateBus, ActivityHoldsAnIdleAndSleepBlockUntilItIsGone) {
    auto activity = std::make_unique<SystemActivity>(m_client);
    QSignalSpy held(activity.get(), &SystemActivity::activeChanged);
    activity->begin(QStringLiteral("Meeting reminders must fire on time"));
    ASSERT_TRUE(held.wait(10000));
    EXPECT_TRUE(activity->active());
    EXPECT_EQ(
        m_login.inhibitArguments,
        (QStringList{"idle:sleep", "Hourward", "Meeting reminders must fire on time", "block"}));

    // While the activity lives, the lock stays open in this process; once it is gone, no copy is
    // left anywhere, which is what tells logind the block is over.
    EXPECT_GE(settledReaders(m_login.writeEnd, -1), 1);
    activity.reset();
    EXPECT_EQ(settledReaders(m_login.writeEnd, 0), 0);
}

TEST_F(PrivateBus, ActivityAsksOnlyOnce) {
    SystemActivity activity(m_client);
    QSignalSpy held(&activity, &SystemActivity::activeChanged);
    activity.begin(QStringLiteral("first"));
    activity.begin(QStringLiteral("second"));
    ASSERT_TRUE(held.wait(10000));
    EXPECT_FALSE(held.wait(300));
    EXPECT_EQ(m_login.inhibitArguments.value(2), QStringLiteral("first"));
}

TEST_F(PrivateBus, WakeFiresOnlyWhenSleepEnds) {
    SystemWake wake(m_client);
    QSignalSpy woke(&wake, &SystemWake::woke);
    sendPrepareForSleep(true);
    EXPECT_FALSE(woke.wait(300));
    sendPrepareForSleep(false);
    ASSERT_TRUE(woke.wait(10000));
    EXPECT_EQ(woke.count(), 1);
}

TEST(SystemWithoutLogin, NothingHappensWithoutABus) {
    const QDBusConnection none(QStringLiteral("no-such-connection"));
    SystemActivity activity(none);
    QSignalSpy held(&activity, &SystemActivity::activeChanged);
    activity.begin(QStringLiteral("reason"));
    EXPECT_FALSE(held.wait(200));
    EXPECT_FALSE(activity.active());
    SystemWake wake(none);
    QSignalSpy woke(&wake, &SystemWake::woke);
    EXPECT_FALSE(woke.wait(100));
}

} // namespace

#include "system_test.moc"
