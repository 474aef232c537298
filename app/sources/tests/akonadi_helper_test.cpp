// How Hourward runs the KDE calendars helper, with small stand-in helpers on a private session bus
// where the test itself plays Akonadi's bus name: started only while the name is there, ended when
// it goes, its lines bounded and checked, started again after it ends or misbehaves; and how a
// snapshot keeps what a calendar Akonadi did not give last held.
#include "app/platform/settings.h"
#include "app/sources/akonadi_calendar_reader.h"
#include "app/sources/akonadi_helper.h"
#include "app/sources/akonadi_snapshot.h"
#include "testing/bounded_wait.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Handed to the helper class in place of Akonadi's real bus name, so that registering it neither
// clashes with a running Akonadi nor depends on one.
const QString kService = QStringLiteral("dev.hourward.test.Akonadi");
// A snapshot with its four lists, all empty. The tests add the end of line themselves, since the
// helper's output is read by the line.
const QByteArray kEmpty = R"({"calendars":[],"occurrences":[],"identities":[],"unreadable":[]})";

// A stand-in helper: notes each start in `starts`, prints `output`, then waits.
class StandIn {
public:
    explicit StandIn(const QByteArray& output) {
        QFile(m_folder.filePath(QStringLiteral("output"))).open(QIODevice::WriteOnly);
        QFile out(m_folder.filePath(QStringLiteral("output")));
        out.open(QIODevice::WriteOnly);
        out.write(output);
        out.close();
        QFile script(program());
        script.open(QIODevice::WriteOnly);
        // Each start adds one line to `starts` before anything is printed. `exec` makes the sleep
        // take over the shell's process, so ending that process leaves no sleep behind. One test
        // replaces the text of the last line, which has to match it exactly.
        script.write("#!/bin/sh\necho started >>'" + m_folder.filePath("starts").toUtf8() +
                     "'\ncat '" + m_folder.filePath("output").toUtf8() + "'\nexec sleep 600\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString program() const { return m_folder.filePath(QStringLiteral("helper")); }
    // Counts lines in the file, so a start is seen even if that process has already ended. Without
    // the file, nothing was started and the answer is 0.
    int starts() const {
        QFile file(m_folder.filePath(QStringLiteral("starts")));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }

private:
    QTemporaryDir m_folder;
};

// Holds the bus name from before each test until after it, so a helper may start at once. Giving
// it back lets the next test register it again.
class AkonadiHelperTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDBusConnection::sessionBus().registerService(kService)); }
    void TearDown() override { QDBusConnection::sessionBus().unregisterService(kService); }
};

TEST_F(AkonadiHelperTest, StartsWhileAkonadiIsOnTheBusAndEndsWhenItGoes) {
    // The one test that begins with Akonadi away, so it gives back the name the fixture has just
    // taken.
    QDBusConnection::sessionBus().unregisterService(kService);
    StandIn standIn(kEmpty + "\n");
    AkonadiHelper helper(standIn.program(), kService);
    QSignalSpy snapshots(&helper, &AkonadiHelper::snapshot);
    helper.start();
    // That nothing happens can be shown only by letting time pass; there is no event to wait for.
    runFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(helper.running());
    EXPECT_EQ(standIn.starts(), 0);

    ASSERT_TRUE(QDBusConnection::sessionBus().registerService(kService));
    ASSERT_TRUE(eventually([&] { return snapshots.size() == 1; }));
    EXPECT_TRUE(helper.running());

    QDBusConnection::sessionBus().unregisterService(kService);
    ASSERT_TRUE(eventually([&] { return !helper.running(); }));
    // Time for a mistaken restart to show: the helper's end here follows from the name going, and
    // must not be treated like a crash, which leads to a new start.
    runFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(standIn.starts(), 1) << "nothing is started while Akonadi is away";
}

TEST_F(AkonadiHelperTest, WithoutTheHelperInstalledNothingIsTried) {
    StandIn standIn(kEmpty + "\n");
    // The file stays where it is but can no longer be executed, which has to count as not
    // installed.
    QFile(standIn.program()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    AkonadiHelper helper(standIn.program(), kService);
    QSignalSpy interruptions(&helper, &AkonadiHelper::interrupted);
    helper.start();
    runFor(std::chrono::milliseconds(2500));
    EXPECT_FALSE(helper.running());
    EXPECT_TRUE(interruptions.isEmpty()) << "no start was tried, so none failed";
}

TEST_F(AkonadiHelperTest, AReaderWithoutTheHelperAnswersAtOnceAndNamesNothingLate) {
    const Settings settings;
    // The bus name is registered by the fixture, so the missing program alone decides the answer.
    AkonadiCalendarReader reader(settings, QStringLiteral("/nonexistent/hourward-akonadi"),
                                 kService);
    QElapsedTimer took;
    took.start();
    // Thirty seconds is just the limit for the test; the real demand is below, that the answer
    // comes sooner than the reader's wait for a first snapshot.
    const std::optional<CalendarRead> read = awaitWithin(reader.read(0), std::chrono::seconds(30));
    ASSERT_TRUE(read);
    EXPECT_LT(took.elapsed(), AkonadiCalendarReader::firstWaitMilliseconds)
        << "no helper runs, so there is no first snapshot to wait for";
    EXPECT_FALSE(read->access);
    EXPECT_TRUE(read->late.isEmpty());
    EXPECT_TRUE(read->unreadable.isEmpty());
}

TEST_F(AkonadiHelperTest, EndsItsHelperWhenItGoes) {
    StandIn standIn(kEmpty + "\n");
    qint64 pid = 0;
    {
        // The inner block ends the helper object's life, and the process id is noted before that,
        // to be looked up afterwards.
        AkonadiHelper helper(standIn.program(), kService);
        QSignalSpy snapshots(&helper, &AkonadiHelper::snapshot);
        helper.start();
        ASSERT_TRUE(eventually([&] { return snapshots.size() == 1; }));
        pid = helper.processId();
        ASSERT_GT(pid, 0);
    }
    // Reaped by the helper's owner already: no such process remains, not even a zombie.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(pid)));
}

TEST_F(AkonadiHelperTest, TakesASnapshotAtTheLimitAndRefusesWhatIsNotOne) {
    // A valid snapshot of exactly the limit, padded in a field the reader does not know.
    QByteArray atLimit =
        R"({"calendars":[],"occurrences":[],"identities":[],"unreadable":[],"pad":")";
    // The 2 stands for the closing quote and brace: a beginning of n bytes, maximumLine - n - 2 of
    // padding and those two make maximumLine exactly. The end of line is added later and does not
    // count towards the limit.
    atLimit += QByteArray(AkonadiHelper::maximumLine - atLimit.size() - 2, 'x') + "\"}";
    ASSERT_EQ(atLimit.size(), AkonadiHelper::maximumLine);
    {
        StandIn standIn(atLimit + "\n");
        AkonadiHelper helper(standIn.program(), kService);
        QSignalSpy snapshots(&helper, &AkonadiHelper::snapshot);
        helper.start();
        EXPECT_TRUE(eventually([&] { return snapshots.size() == 1; }));
    }

    // Each case breaks one rule: the length, the syntax, a list's type, a required field or the
    // form of a calendar id. The line without an end has to be refused for its length alone, as no
    // end of line will ever come.
    const struct {
        const char* name;
        QByteArray output;
    } hostile[] = {
        {"one byte over the limit", QByteArray(AkonadiHelper::maximumLine + 1, 'x') + "\n"},
        {"over the limit without an end of line", QByteArray(AkonadiHelper::maximumLine + 1, 'x')},
        {"not JSON", "calendars: none\n"},
        {"a calendar list of the wrong type",
         R"({"calendars":"Work","occurrences":[],"identities":[],"unreadable":[]})"
         "\n"},
        {"an occurrence without its start",
         R"({"calendars":[{"id":"akonadi:1","name":"W","writable":true}],"occurrences":[{"calendar":"akonadi:1","uid":"u","end":2,"allDay":false,"cancelled":false,"declined":[]}],"identities":[],"unreadable":[]})"
         "\n"},
        {"a calendar that is not Akonadi's",
         R"({"calendars":[{"id":"/home/me/work.ics","name":"W","writable":true}],"occurrences":[],"identities":[],"unreadable":[]})"
         "\n"},
    };
    for (const auto& each : hostile) {
        SCOPED_TRACE(each.name);
        StandIn standIn(each.output);
        AkonadiHelper helper(standIn.program(), kService);
        QSignalSpy snapshots(&helper, &AkonadiHelper::snapshot);
        helper.start();
        // Refused, ended, and started again after the first pause.
        EXPECT_TRUE(eventually([&] { return standIn.starts() >= 2; }));
        EXPECT_TRUE(snapshots.isEmpty());
    }
}

TEST_F(AkonadiHelperTest, AHelperThatEndsIsStartedAgainAfterLongerPauses) {
    // Prints one snapshot and ends at once, each time.
    StandIn standIn(kEmpty + "\n");
    QFile script(standIn.program());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QByteArray text = script.readAll();
    script.close();
    // With the sleep replaced, the script prints its snapshot and fails. It is rewritten in place,
    // which keeps its permission to execute.
    text.replace("exec sleep 600\n", "exit 1\n");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(text);
    script.close();

    AkonadiHelper helper(standIn.program(), kService);
    QSignalSpy snapshots(&helper, &AkonadiHelper::snapshot);
    helper.start();
    ASSERT_TRUE(eventually([&] { return standIn.starts() >= 3; }));
    // Two, not three: the third start is noted before its snapshot is printed, so that one may not
    // have been read yet.
    EXPECT_GE(snapshots.size(), 2);
}

} // namespace

namespace {

// Two fixed calendars, Work and Team, around the given parts. Both arguments are the inside of a
// JSON list: elements separated by commas, or nothing for an empty list.
QByteArray snapshotWith(const QByteArray& occurrences, const QByteArray& unreadable) {
    return R"({"calendars":[{"id":"akonadi:1","name":"Work","writable":true},)"
           R"({"id":"akonadi:2","name":"Team","writable":false}],"occurrences":[)" +
           occurrences + R"(],"identities":["me@example.com"],"unreadable":[)" + unreadable + "]}";
}

// One occurrence of half an hour: a start of 100 gives an end of 1900. It has no url key, which
// the parser has to report as absent.
QByteArray occurrenceLine(const char* calendar, const char* uid, int start) {
    return QByteArray(R"({"calendar":")") + calendar + R"(","uid":")" + uid + R"(","start":)" +
           QByteArray::number(start) + R"(,"end":)" + QByteArray::number(start + 1800) +
           R"(,"allDay":false,"cancelled":false,"declined":[],"title":"T"})";
}

TEST(AkonadiSnapshotTest, ACalendarAkonadiDidNotGiveKeepsItsLastOccurrences) {
    const std::optional<AkonadiSnapshot> earlier =
        AkonadiSnapshot::parse(snapshotWith(occurrenceLine("akonadi:1", "old-work", 100) + "," +
                                                occurrenceLine("akonadi:2", "old-team", 200),
                                            ""));
    // Here Team is named unreadable and has no occurrences, while Work has a new one.
    const std::optional<AkonadiSnapshot> fresh = AkonadiSnapshot::parse(
        snapshotWith(occurrenceLine("akonadi:1", "new-work", 300), R"("akonadi:2")"));
    ASSERT_TRUE(earlier && fresh);
    EXPECT_EQ(fresh->calendars[0].option.account, QStringLiteral("Akonadi"));
    EXPECT_EQ(fresh->identities, QStringList{QStringLiteral("me@example.com")});
    EXPECT_FALSE(fresh->occurrences[0].occurrence.url.has_value());

    // Work was read, so old-work goes even though the new snapshot does not mention it. Team was
    // not, so old-team is carried over and, at 200, comes before new-work at 300.
    const AkonadiSnapshot kept = fresh->keepingFrom(*earlier);
    QStringList uids;
    for (const AkonadiSnapshot::Occurrence& each : kept.occurrences)
        uids.append(each.occurrence.uid);
    EXPECT_EQ(uids, (QStringList{QStringLiteral("old-team"), QStringLiteral("new-work")}))
        << "the readable calendar's new occurrences replace its old, the other's stay, by start";
}

} // namespace
