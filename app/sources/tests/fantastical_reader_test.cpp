#include "app/platform/settings.h"
#include "app/sources/fantastical_helper_run.h"
#include "app/sources/fantastical_reader.h"
#include "app/sources/tests/support/read_error.h"
#include "app/testing/scoped_home.h"
#include "testing/bounded_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>

// The reader against small stand-in programs: shell scripts written into a temporary folder, each
// behaving like one outcome of the real reader.

namespace {

using namespace std::chrono_literals;
using FantasticalReader::ReadResult;

// Every read here ends well within this, including the ones stopped by their time limit.
constexpr auto testLimit = 30s;

// Both what the scripts print and, decoded here, what the read must return. "cacheModifiedAt" has
// to stay the last key: one case deletes it together with the comma before it, and the rest must
// remain valid JSON.
const QByteArray snapshotText =
    R"({"events":[{"id":"3f1c0c7bd5a8b6e2c4d9f0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5",)"
    R"("title":"Standup","start":1700000000,"end":1700001800,"calendar":"Work",)"
    R"("joinURL":"https://zoom.us/j/1","source":"fantastical","cancelled":false,"allDay":false}],)"
    R"("calendars":[{"id":"fantastical:work","name":"Work","account":"Fantastical"}],)"
    R"("skipped":2,"checkedAt":1700000000.5,"cacheModifiedAt":1699999999.25})";

// An exited child keeps its /proc entry until its parent has waited for it, so false means reaped
// and not merely ended.
bool processExists(qint64 pid) {
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

class FantasticalReaderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        writeFile(QStringLiteral("snapshot.json"), snapshotText);
        // A file where the program looks without a grant, so that it is started at all.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(defaultDatabase())).path()));
        writeFile(defaultDatabase(), {});
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Where the program looks without a grant, inside the test's home folder.
    static QString defaultDatabase() {
        return QStringLiteral("home/Library/Group Containers/"
                              "85C27NK92C.com.flexibits.fantastical2.mac/Database/"
                              "Fantastical-8.fcdata");
    }

    // The file is closed on return. That matters for scripts, because Linux refuses to execute a
    // file that is still open for writing.
    void writeFile(const QString& name, const QByteArray& content) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    // A missing file reads as empty, so tests can poll for a file that a script has yet to write.
    QByteArray fileContent(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A stand-in reader program: `body` runs in /bin/sh with DIR set to the test's folder. Unless
    // told otherwise it first reads its input to the end, as the real reader does.
    QString helper(const QByteArray& body, bool readsInput = true,
                   QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner) const {
        // A fresh name per call, so a second script in the same test does not overwrite the first.
        // The counter is mutable because this method is const.
        const QString name = QStringLiteral("helper%1").arg(m_helpers++);
        QByteArray script = "#!/bin/sh\nDIR='" + m_dir.path().toUtf8() + "'\n";
        // Draining the input keeps a short script from exiting while the reader is still writing,
        // which could surface as a write error instead of the outcome under test.
        if (readsInput)
            script += "cat > /dev/null\n";
        writeFile(name, script + body + "\n");
        EXPECT_TRUE(QFile::setPermissions(path(name), permissions));
        return path(name);
    }

    // The default limit of 15 seconds lies below testLimit, so a hanging child is stopped by the
    // reader before the test gives up waiting.
    std::optional<ReadResult> read(const QString& helperPath, QStringList excluded = {},
                                   std::chrono::milliseconds timeLimit = 15s) {
        return awaitWithin(
            FantasticalReader::read(m_settings, std::move(excluded), helperPath, timeLimit),
            testLimit);
    }

    // Gives 0 while the file is absent or empty, and 4711 once the script has written "4711" and a
    // newline.
    qint64 recordedPid() const { return fileContent(QStringLiteral("pid")).trimmed().toLongLong(); }

    QTemporaryDir m_dir;
    const ScopedHome m_home{m_dir.filePath(QStringLiteral("home"))};
    Settings m_settings{m_dir.filePath(QStringLiteral("settings.conf"))};
    mutable int m_helpers = 0;
};

TEST_F(FantasticalReaderTest, DecodesTheSnapshotOfASuccessfulRun) {
    const std::optional<ReadResult> result = read(helper(R"(cat "$DIR/snapshot.json")"));
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->ok());
    // The expected value comes from the same bytes decoded in this process, so the comparison
    // covers the transport through the child and not the decoder.
    EXPECT_EQ(result->value(), FantasticalSnapshot::fromJson(snapshotText));
    // Makes sure that the two equal sides are not both empty.
    EXPECT_EQ(result->value().events.size(), 1);
}

// What the child gets: only HOME, PATH and TZ, the exclusions as a JSON array on its input, and
// no arguments without a grant.
TEST_F(FantasticalReaderTest, RunsTheProgramWithExactEnvironmentInputAndNoArgumentsWithoutGrant) {
    // /proc/$$/environ holds the environment as it was at launch, so variables the shell sets for
    // itself do not appear; its entries end in NUL, which tr turns into lines. The argument count
    // comes first, then one line per argument. The script saves its input itself, so the usual
    // draining is switched off.
    const QString recorder = helper(R"(tr '\0' '\n' < /proc/$$/environ > "$DIR/env"
printf '%s\n' "$#" "$@" > "$DIR/args"
cat > "$DIR/stdin"
cat "$DIR/snapshot.json")",
                                    false);
    // The accent and the quotes show that the names are encoded as JSON text and not pasted
    // together.
    const std::optional<ReadResult> result =
        read(recorder, {QStringLiteral("fantastical:work"), QStringLiteral("Café \"home\"")});
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->ok());

    QStringList environment = QString::fromUtf8(fileContent(QStringLiteral("env")))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The order of environment entries carries no meaning, so both sides are compared sorted.
    environment.sort();
    // The whole list is compared, so one variable inherited from the test's own environment would
    // fail it.
    EXPECT_EQ(environment, (QStringList{QStringLiteral("HOME=") + QDir::homePath(),
                                        QStringLiteral("PATH=/usr/bin:/bin"),
                                        QStringLiteral("TZ=Asia/Jerusalem")}));
    EXPECT_EQ(fileContent(QStringLiteral("args")), "0\n");
    // Compared after parsing, so spacing and escaping style do not matter here.
    EXPECT_EQ(QJsonDocument::fromJson(fileContent(QStringLiteral("stdin"))).array(),
              (QJsonArray{QStringLiteral("fantastical:work"), QStringLiteral("Café \"home\"")}));
}

TEST_F(FantasticalReaderTest, EmptyExclusionsAreAnEmptyArray) {
    const QString recorder = helper(R"(cat > "$DIR/stdin"; cat "$DIR/snapshot.json")", false);
    ASSERT_TRUE(read(recorder).has_value());
    // Compared as raw bytes: without exclusions the child still gets a JSON array, not empty
    // input.
    EXPECT_EQ(fileContent(QStringLiteral("stdin")), "[]");
}

// The granted folder's database is one argument as it is, whatever characters the folder's name
// holds; a grant whose folder is gone is no grant.
TEST_F(FantasticalReaderTest, PassesTheGrantedDatabaseAsTheOnlyArgumentWhileTheFolderExists) {
    const QString folder = path(QStringLiteral("Fantastical's Data; $HOME"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(QStringLiteral("Fantastical's Data; $HOME/Fantastical-8.fcdata"), {});
    m_settings.setFantasticalFolderBookmark(folder.toUtf8());
    const QString recorder =
        helper(R"(printf '%s\n' "$#" "$@" > "$DIR/args"; cat "$DIR/snapshot.json")");

    ASSERT_TRUE(read(recorder).has_value());
    EXPECT_EQ(QString::fromUtf8(fileContent(QStringLiteral("args"))),
              QStringLiteral("1\n%1/Fantastical-8.fcdata\n").arg(folder));

    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(read(recorder).has_value());
    EXPECT_EQ(fileContent(QStringLiteral("args")), "0\n");
}

// Where no file could be the cache the program could only report it unavailable: that answer comes
// without starting it, at every refresh of a desktop that never had Fantastical.
TEST_F(FantasticalReaderTest, WithoutADatabaseFileTheProgramIsNeverStarted) {
    const QString recorder = helper(R"(echo started >> "$DIR/starts"; cat "$DIR/snapshot.json")");
    const QString folder = path(QStringLiteral("granted"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto starts = [this] {
        return fileContent(QStringLiteral("starts")).count('\n');
    };

    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool started;
    };
    const Case cases[] = {
        {"NothingGrantedNorAtTheDefaultPlace",
         [&] { ASSERT_TRUE(QFile::remove(path(defaultDatabase()))); }, false},
        {"AGrantedFolderWithoutTheDatabase",
         [&] { m_settings.setFantasticalFolderBookmark(folder.toUtf8()); }, false},
        {"TheDatabaseInTheGrantedFolder",
         [&] { writeFile(QStringLiteral("granted/Fantastical-8.fcdata"), {}); }, true},
        {"AGrantWhoseFolderIsGone", [&] { ASSERT_TRUE(QDir(folder).removeRecursively()); }, false},
        {"TheDatabaseAtTheDefaultPlaceAgain", [&] { writeFile(defaultDatabase(), {}); }, true},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.name);
        step.arrange();
        const qsizetype before = starts();
        const std::optional<ReadResult> result = read(recorder);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(starts() - before, step.started ? 1 : 0);
        if (step.started)
            EXPECT_TRUE(result->ok());
        else
            EXPECT_EQ(readError(*result), FantasticalReadError::databaseUnavailable);
    }
}

// One script and the failure it must lead to. The name also becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct OutcomeCase {
    const char* name;
    QByteArray body;
    std::optional<FantasticalReadError> expected; // absent: the snapshot
};

// GoogleTest finds this through the argument's type and prints the short name instead of the raw
// bytes of the struct.
void PrintTo(const OutcomeCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class FantasticalReaderOutcomeTest : public FantasticalReaderTest,
                                     public testing::WithParamInterface<OutcomeCase> {};

TEST_P(FantasticalReaderOutcomeTest, MapsExitStatusReportAndOutput) {
    const std::optional<ReadResult> result = read(helper(GetParam().body));
    ASSERT_TRUE(result.has_value());
    // Checked apart from the error below: readError() is also empty for a platform failure, which
    // must not pass for a snapshot.
    EXPECT_EQ(result->ok(), !GetParam().expected.has_value());
    EXPECT_EQ(readError(*result), GetParam().expected);
}

// The cases fix these rules: a zero exit status makes the output count and the error text not; any
// other end, a signal included, makes only the error text count. That text is trimmed and must
// then be exactly one known word, so " database_unavailable " matches while "access_denied: no"
// and "ACCESS_DENIED" end as helperFailed. The octal \377 is a byte that never occurs in UTF-8.
// Output that cannot be decoded after a successful exit is invalidData.
INSTANTIATE_TEST_SUITE_P(
    Cases, FantasticalReaderOutcomeTest,
    testing::Values(
        OutcomeCase{"AccessDeniedWithNewline", R"(printf 'access_denied\n' >&2; exit 1)",
                    FantasticalReadError::accessDenied},
        OutcomeCase{"DatabaseUnavailableInSpaces", R"(printf ' database_unavailable ' >&2; exit 1)",
                    FantasticalReadError::databaseUnavailable},
        OutcomeCase{"UnsupportedFormatInTabsAndCRLF",
                    R"(printf '\tunsupported_format\r\n' >&2; exit 1)",
                    FantasticalReadError::unsupportedFormat},
        OutcomeCase{"ReadFailed", R"(printf 'read_failed\n' >&2; exit 1)",
                    FantasticalReadError::helperFailed},
        OutcomeCase{"EmptyReport", "exit 1", FantasticalReadError::helperFailed},
        OutcomeCase{"WordInOtherCase", R"(printf 'ACCESS_DENIED\n' >&2; exit 1)",
                    FantasticalReadError::helperFailed},
        OutcomeCase{"WordWithMore", R"(printf 'access_denied: no\n' >&2; exit 1)",
                    FantasticalReadError::helperFailed},
        OutcomeCase{"ReportNotUTF8", R"(printf 'access_denied\377\n' >&2; exit 1)",
                    FantasticalReadError::helperFailed},
        OutcomeCase{"OtherNonZeroStatus", R"(printf 'access_denied' >&2; exit 3)",
                    FantasticalReadError::accessDenied},
        OutcomeCase{"OutputIgnoredOnFailure",
                    R"(cat "$DIR/snapshot.json"; printf 'database_unavailable\n' >&2; exit 1)",
                    FantasticalReadError::databaseUnavailable},
        OutcomeCase{"KilledAfterItsWord", R"(printf 'unsupported_format\n' >&2; kill -KILL $$)",
                    FantasticalReadError::unsupportedFormat},
        OutcomeCase{"KilledWithoutWord", "kill -KILL $$", FantasticalReadError::helperFailed},
        OutcomeCase{"ReportIgnoredOnSuccess",
                    R"(printf 'access_denied\n' >&2; cat "$DIR/snapshot.json"; exit 0)",
                    std::nullopt},
        OutcomeCase{"NoOutput", "exit 0", FantasticalReadError::invalidData},
        OutcomeCase{"OutputNotJSON", "printf 'not a snapshot'", FantasticalReadError::invalidData},
        OutcomeCase{"SnapshotWithoutCacheModifiedAt",
                    R"(sed 's/,"cacheModifiedAt":[0-9.]*//' "$DIR/snapshot.json")",
                    FantasticalReadError::invalidData},
        // Far beyond the limit: still drained to the end, so the child exits on its own.
        OutcomeCase{"TwentyMegabytes", "head -c 20000000 /dev/zero",
                    FantasticalReadError::invalidData}),
    [](const testing::TestParamInfo<OutcomeCase>& paramInfo) { return paramInfo.param.name; });

// A valid snapshot padded with one long title to exactly `size` bytes.
QByteArray snapshotOfSize(qsizetype size) {
    // The fixed text takes 30 bytes before the title's filler and 154 after it, so 8,000,000 bytes
    // need 7,999,816 times "x". The size must be at least 184, or the filler's length would be
    // negative.
    const QByteArray head = R"({"events":[{"id":"a","title":")";
    const QByteArray tail =
        R"(","start":1,"end":2,"calendar":"c","source":"fantastical","cancelled":false,)"
        R"("allDay":false}],"calendars":[],"skipped":0,"checkedAt":1,"cacheModifiedAt":1})";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

TEST_F(FantasticalReaderTest, OutputIsAcceptedUpToEightMillionBytes) {
    // The two files differ by one byte, which pins the limit as inclusive.
    writeFile(QStringLiteral("exact.json"), snapshotOfSize(8'000'000));
    writeFile(QStringLiteral("over.json"), snapshotOfSize(8'000'001));

    const std::optional<ReadResult> exact = read(helper(R"(cat "$DIR/exact.json")"));
    ASSERT_TRUE(exact.has_value());
    ASSERT_TRUE(exact->ok());
    EXPECT_EQ(exact->value().events.size(), 1);

    // This file is valid JSON as well, so its size alone can be the reason for the refusal.
    const std::optional<ReadResult> over = read(helper(R"(cat "$DIR/over.json")"));
    ASSERT_TRUE(over.has_value());
    EXPECT_EQ(readError(*over), FantasticalReadError::invalidData);
}

TEST_F(FantasticalReaderTest, AProgramThatIsNotAnExecutableFileIsMissingAndNeverStarted) {
    // Readable but without the execute permission; were it started anyway, it would leave the
    // "started" file behind.
    const QString notExecutable =
        helper(R"(touch "$DIR/started")", true, QFile::ReadOwner | QFile::WriteOwner);
    const QString folder = path(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A plain file, a folder and a path that does not exist all have to give the same error. A
    // folder usually carries the execute permission, so testing that bit alone would not be
    // enough.
    for (const QString& program : {notExecutable, folder, path(QStringLiteral("absent"))}) {
        const std::optional<ReadResult> result = read(program);
        ASSERT_TRUE(result.has_value()) << program.toStdString();
        EXPECT_EQ(readError(*result), FantasticalReadError::helperMissing) << program.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("started"))));
}

TEST_F(FantasticalReaderTest, TheShippedProgramLiesInTheResourceFolder) {
    // The path is relative to the running executable, with ".." folded away: from /opt/a/bin it
    // leads into /opt/a/lib.
    EXPECT_EQ(FantasticalReader::helperPath(),
              QDir::cleanPath(QCoreApplication::applicationDirPath() +
                              QStringLiteral("/../lib/hourward/agendafetch/agendafetch")));
}

// Platform failures pass through rather than becoming one of the reader's own failures.
TEST_F(FantasticalReaderTest, ALaunchFailureIsThePlatformsError) {
    // The file exists and is executable, so it passes the check for a missing program; the launch
    // then fails because the interpreter in its first line does not exist.
    writeFile(QStringLiteral("broken"), "#!/nonexistent/interpreter\n");
    ASSERT_TRUE(
        QFile::setPermissions(path(QStringLiteral("broken")), QFile::ReadOwner | QFile::ExeOwner));
    const std::optional<ReadResult> result = read(path(QStringLiteral("broken")));
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->ok());
    // The error holds either the reader's own failure or a platform one; a null pointer here means
    // it was the former.
    const auto* failure = std::get_if<FantasticalProcessError>(&result->error());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->error, QProcess::FailedToStart);
}

// A child that closes its input unread, while more is still to be written, fails the read with
// the platform's write error even though it then prints a good snapshot.
TEST_F(FantasticalReaderTest, InputThatCannotBeDeliveredIsThePlatformsError) {
    // Each name has at least 22 characters, so the JSON exceeds a megabyte. That is far more than
    // a pipe usually buffers, so the reader still has data to write when the child closes its end.
    QStringList manyExclusions;
    for (int i = 0; i < 50'000; ++i)
        manyExclusions.append(QStringLiteral("fantastical:calendar-%1").arg(i));
    // The script closes its standard input before doing anything else, so the usual draining has
    // to be switched off. It exits successfully with good output, which leaves the write error as
    // the only cause of failure.
    const std::optional<ReadResult> result =
        read(helper(R"(exec 0<&-; cat "$DIR/snapshot.json")", false), manyExclusions);
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->ok());
    const auto* failure = std::get_if<FantasticalProcessError>(&result->error());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->error, QProcess::WriteError);
}

// A script that records its process id and then hangs, with the failure expected once the time
// limit has stopped it.
struct HangCase {
    const char* name;
    QByteArray body;
    FantasticalReadError expected;
};

void PrintTo(const HangCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class FantasticalReaderTimeLimitTest : public FantasticalReaderTest,
                                       public testing::WithParamInterface<HangCase> {};

// The time limit ends the child (killing it when it ignores the request to terminate), the read
// ends only after it has exited, and a word it had already reported still counts.
TEST_P(FantasticalReaderTimeLimitTest, StopsTheChildAndLeavesNoProcess) {
    // Two seconds against a sleep of sixty, so the child cannot have ended by itself.
    const std::optional<ReadResult> result = read(helper(GetParam().body), {}, 2s);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(readError(*result), GetParam().expected);
    const qint64 pid = recordedPid();
    // Without this check a script that never recorded its id would pass, since no process 0 is
    // listed under /proc.
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(processExists(pid));
}

// exec replaces the shell with sleep under the same process id, so the recorded id is that of the
// process that hangs. An ignored signal stays ignored across exec, which is why the trap also
// protects sleep from the request to terminate and forces the kill.
INSTANTIATE_TEST_SUITE_P(
    Cases, FantasticalReaderTimeLimitTest,
    testing::Values(HangCase{"NeverExits", R"(echo $$ > "$DIR/pid"; exec sleep 60)",
                             FantasticalReadError::helperFailed},
                    HangCase{"IgnoresTerminate",
                             R"(trap '' TERM; echo $$ > "$DIR/pid"; exec sleep 60)",
                             FantasticalReadError::helperFailed},
                    HangCase{"ReportedBeforeHanging",
                             R"(printf 'access_denied\n' >&2; echo $$ > "$DIR/pid"; exec sleep 60)",
                             FantasticalReadError::accessDenied}),
    [](const testing::TestParamInfo<HangCase>& paramInfo) { return paramInfo.param.name; });

// Nobody awaits the read any more: it still runs to its end, so the time limit still stops the
// child and the event loop reaps it.
TEST_F(FantasticalReaderTest, AReadNobodyAwaitsStillStopsItsChild) {
    const QString hanging = helper(R"(echo $$ > "$DIR/pid"; exec sleep 60)");
    {
        // The task is dropped at the end of this block, but not before the recorded id proves that
        // the child is running.
        QCoro::Task<ReadResult> dropped = FantasticalReader::read(m_settings, {}, hanging, 2s);
        ASSERT_TRUE(runUntil([&] { return recordedPid() > 0; }, 10s));
    }
    // The child is still there after the drop, so dropping the task does not end it.
    ASSERT_TRUE(processExists(recordedPid()));
    // Ten seconds is longer than the two-second limit and shorter than the sleep, so the child can
    // only vanish in time because the limit stopped it.
    EXPECT_TRUE(runUntil([&] { return !processExists(recordedPid()); }, 10s));
}

// A run dropped before its child exited (its coroutine destroyed while suspended) kills the child
// without waiting on the main thread; the event loop reaps it.
TEST_F(FantasticalReaderTest, ADroppedRunKillsAndReapsItsChild) {
    // The limit of 60 seconds is far beyond the waits below, so it cannot be what ends the child.
    // The script prints nothing, so the small output limit plays no part either.
    auto run = std::make_unique<FantasticalHelperRun>(FantasticalHelperRun::Setup{
        .program = helper(R"(echo $$ > "$DIR/pid"; exec sleep 60)"),
        .arguments = {},
        .environment = QProcessEnvironment::systemEnvironment(),
        .input = "[]",
        .timeLimit = 60s,
        .outputLimit = 100,
    });
    run->start();
    // The script drains its input before it records its id, so once the id appears the run has
    // delivered the input and closed it.
    ASSERT_TRUE(runUntil([&] { return recordedPid() > 0; }, 10s));
    ASSERT_TRUE(processExists(recordedPid()));
    // Destroys the run while its child is still asleep. The wait below keeps the event loop
    // turning, and the entry in /proc goes away only once the child has been reaped.
    run.reset();
    EXPECT_TRUE(runUntil([&] { return !processExists(recordedPid()); }, 10s));
}

} // namespace
