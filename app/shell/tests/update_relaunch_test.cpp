/*
 * Runs the probe program as a child process and judges the relaunch by the lines it prints before
 * and after replacing itself.
 */
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList run(const QStringList& arguments) {
    QProcess probe;
    probe.start(QStringLiteral(HOURWARD_RELAUNCH_PROBE), arguments);
    EXPECT_TRUE(probe.waitForFinished(30000));
    // Skipping empty parts drops the piece after the final newline, so the line count is exact.
    return QString::fromLocal8Bit(probe.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(UpdateRelaunch, TheProcessBecomesTheProgramWithTheSameIdAndFlags) {
    const QStringList lines =
        run({QStringLiteral("--relaunch"), QStringLiteral(HOURWARD_RELAUNCH_PROBE),
             QStringLiteral("--background"), QStringLiteral("two words")});
    // Five lines come first, the pid and four arguments, then three from the new image, its pid
    // and two arguments. Index 5 is therefore the second pid.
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
    ASSERT_FALSE(lines.isEmpty());
    // The probe prints this only when execute() returns, which means the replacement did not
    // happen.
    EXPECT_EQ(lines.last(), QStringLiteral("relaunch failed"));
}

} // namespace
