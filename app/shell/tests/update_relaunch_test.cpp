/*
 * Exercises the relaunch in a child process, since a successful one replaces the program that asks
 * for it and would take the test runner with it. Two tests start the probe program through a
 * helper and judge it by the lines it prints. The last test calls the candidate check directly on
 * small shell scripts, each in its own temporary folder with chosen permissions, and compares the
 * refusal text.
 */
#include "app/shell/update_relaunch.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Waits up to 30 seconds for the probe to end. A timeout is recorded as a failure but the lines
// read so far are still returned, because a fatal gtest assertion cannot be used in a function
// that returns a value.
QStringList run(const QStringList& arguments) {
    QProcess probe;
    probe.start(QStringLiteral(HOURWARD_RELAUNCH_PROBE), arguments);
    EXPECT_TRUE(probe.waitForFinished(30000));
    return QString::fromLocal8Bit(probe.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(UpdateRelaunch, TheProcessBecomesTheProgramWithTheSameIdAndFlags) {
    const QStringList lines =
        run({QStringLiteral("--relaunch"), QStringLiteral(HOURWARD_RELAUNCH_PROBE),
             QStringLiteral("--background"), QStringLiteral("two words")});
    // Fatal, since the fixed indexes below need all eight lines: a pid line at 0 and again at 5,
    // four lines between them, as many as the arguments passed, and the two remaining arguments at
    // 6 and 7.
    ASSERT_EQ(lines.size(), 8) << lines.join(QLatin1Char('|')).toStdString();
    // Before: the relaunch request; after: the same process with only the start flags.
    EXPECT_TRUE(lines.at(0).startsWith(QLatin1String("pid ")));
    EXPECT_EQ(lines.at(5), lines.at(0));
    EXPECT_EQ(lines.mid(6), (QStringList{QStringLiteral("argument --background"),
                                         QStringLiteral("argument two words")}));
}

TEST(UpdateRelaunch, AMissingProgramLeavesTheProcessRunning) {
    const QStringList lines =
        run({QStringLiteral("--relaunch"), QStringLiteral("/nonexistent/hourward")});
    // An empty list has no last element, so the test stops here rather than read one.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("relaunch failed"));
}

// Real programs in a real folder: only one that belongs here, nobody else could have written, and
// that starts and answers as Hourward may replace the running process.
TEST(UpdateRelaunch, OnlyACandidateThatPassesItsCheckMayReplaceTheProcess) {
    struct Case {
        const char* name;
        QByteArray script;
        QFile::Permissions file;
        QFile::Permissions folder;
        std::optional<QString> refusal;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Together with the owner bits this gives mode 0755: others may read and run, but not write.
    const QFile::Permissions shared =
        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QByteArray answers = "#!/bin/sh\necho 'Hourward 1.5'\n";
    const Case cases[] = {
        {"a sound program", answers, owner | shared, owner | shared, std::nullopt},
        {"one others may write", answers, owner | shared | QFile::WriteOther, owner | shared,
         QStringLiteral("its file is writable by others")},
        {"one whose folder its group may write", answers, owner | shared,
         owner | shared | QFile::WriteGroup, QStringLiteral("its folder is writable by others")},
        {"one that is not executable", answers, QFile::ReadOwner | QFile::WriteOwner,
         owner | shared, QStringLiteral("it is not an executable file")},
        {"one that cannot start (half written)", "#!/bin/sh\nexit 127\n", owner, owner,
         QStringLiteral("it failed to start (status 127)")},
        {"one that hangs", "#!/bin/sh\nexec sleep 30\n", owner, owner,
         QStringLiteral("it did not answer --version in time")},
        {"another program", "#!/bin/sh\necho 'Something 2.0'\n", owner, owner,
         QStringLiteral("it did not answer as Hourward")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile program(folder + QStringLiteral("/hourward"));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write(c.script);
        program.close();
        // Sets the exact mode after creation, so the umask of the test run cannot change a case.
        ASSERT_TRUE(program.setPermissions(c.file));
        ASSERT_TRUE(QFile::setPermissions(folder, c.folder));
        EXPECT_EQ(
            UpdateRelaunch::checkCandidate(program.fileName(), std::chrono::milliseconds(1000)),
            c.refusal);
        QFile::setPermissions(folder, owner);
    }
}

} // namespace
