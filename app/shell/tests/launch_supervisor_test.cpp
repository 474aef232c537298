// Hand-over to the systemd user unit, against a stand-in systemctl first on PATH. The stand-in sees
// the caller's process id as its parent's, so "our pid" is the real one.

#include "app/shell/launch_supervisor.h"
#include "shell_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString kShow = QStringLiteral(
    "--user show --property=LoadState --property=MainPID dev.hourward.hourward-app.service");
const QString kStart = QStringLiteral("--user start dev.hourward.hourward-app.service");
// What the tray application says first when it starts without a session bus, as in the sandbox.
const QByteArray kApplicationStarted = QByteArrayLiteral("Hourward found no session bus");

// This process, with the sandbox's configuration folder and PATH.
class InProcess {
public:
    explicit InProcess(const ShellSandbox& sandbox)
        : m_config("XDG_CONFIG_HOME", sandbox.config()),
          m_path("PATH", sandbox.environment().value(QStringLiteral("PATH"))) {}

private:
    ScopedVariable m_config;
    ScopedVariable m_path;
};

struct RedirectRow {
    const char* name;
    // Whether a unit file lies in the user's configuration folder; without one, systemctl is not
    // even asked.
    bool unit;
    QStringList arguments;
    QByteArray shown;
    int showStatus;
    int startStatus;
    bool handsOver;
    // The expected calls in order; an empty list means that systemctl must not be run.
    QStringList calls;
};

// Test names and failure messages show the row's name.
void PrintTo(const RedirectRow& row, std::ostream* out) {
    *out << row.name;
}

class Redirect : public testing::TestWithParam<RedirectRow> {};

TEST_P(Redirect, HandsOverExactlyWhenTheUnitStarts) {
    const RedirectRow& row = GetParam();
    ShellSandbox sandbox;
    sandbox.installSystemctl(row.shown, row.showStatus, row.startStatus);
    if (row.unit)
        sandbox.installUnit();
    const InProcess scope(sandbox);
    EXPECT_EQ(LaunchSupervisor::redirectToRegisteredAgent(row.arguments), row.handsOver);
    // The result alone is not enough: UnitNotFound and StartFails both give false, but only the
    // second got as far as asking for a start.
    EXPECT_EQ(sandbox.systemctlCalls(), row.calls);
}

const QStringList kProgram{QStringLiteral("hourward")};

// A failed query, or a load state that reads as something other than loaded, ends the matter after
// show. If MainPID is our own id, we are the unit's process, and handing over would make it quit
// in favour of itself. In the other cases start is called, and its status decides. The pid must
// match as a whole: spaces around it are allowed, but "@PPID@ (hourward)" is not our id, and
// 99999999999, which does not fit in 32 bits, must not be cut down to some other number.
INSTANTIATE_TEST_SUITE_P(
    Table, Redirect,
    testing::Values(
        RedirectRow{"PreviewNeverHandsOver",
                    true,
                    {"hourward", "--preview"},
                    "LoadState=loaded\nMainPID=1\n",
                    0,
                    0,
                    false,
                    {}},
        RedirectRow{
            "NoUnitFile", false, kProgram, "LoadState=loaded\nMainPID=1\n", 0, 0, false, {}},
        RedirectRow{"QueryFails", true, kProgram, "", 1, 0, false, {kShow}},
        RedirectRow{"UnitNotFound",
                    true,
                    kProgram,
                    "MainPID=0\nLoadState=not-found\n",
                    0,
                    0,
                    false,
                    {kShow}},
        RedirectRow{
            "UnitMasked", true, kProgram, "LoadState=masked\nMainPID=0\n", 0, 0, false, {kShow}},
        RedirectRow{"LoadedNotRunning",
                    true,
                    kProgram,
                    "MainPID=0\nLoadState=loaded\n",
                    0,
                    0,
                    true,
                    {kShow, kStart}},
        RedirectRow{"StartFails",
                    true,
                    kProgram,
                    "MainPID=0\nLoadState=loaded\n",
                    0,
                    1,
                    false,
                    {kShow, kStart}},
        RedirectRow{"WeAreTheUnitsProcess",
                    true,
                    kProgram,
                    "MainPID=@PPID@\nLoadState=loaded\n",
                    0,
                    0,
                    false,
                    {kShow}},
        RedirectRow{"OurPidWithSpaceAround",
                    true,
                    kProgram,
                    "LoadState=loaded\n \t MainPID=@PPID@  \n",
                    0,
                    0,
                    false,
                    {kShow}},
        RedirectRow{"AnotherProcess",
                    true,
                    kProgram,
                    "MainPID=1\nLoadState=loaded\n",
                    0,
                    0,
                    true,
                    {kShow, kStart}},
        RedirectRow{"PidLineWithMore",
                    true,
                    kProgram,
                    "MainPID=@PPID@ (hourward)\nLoadState=loaded\n",
                    0,
                    0,
                    true,
                    {kShow, kStart}},
        RedirectRow{"PidBeyondThirtyTwoBits",
                    true,
                    kProgram,
                    "MainPID=99999999999\nLoadState=loaded\n",
                    0,
                    0,
                    true,
                    {kShow, kStart}},
        // Unreadable output says nothing, neither a load state nor a pid: the unit is started.
        RedirectRow{"OutputNotUtf8",
                    true,
                    kProgram,
                    "LoadState=not-found\nMainPID=@PPID@\n\xff\xfe\n",
                    0,
                    0,
                    true,
                    {kShow, kStart}}),
    [](const testing::TestParamInfo<RedirectRow>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

TEST(Redirect, WithoutSystemctlTheApplicationStarts) {
    ShellSandbox sandbox;
    sandbox.installUnit();
    const ScopedVariable config("XDG_CONFIG_HOME", sandbox.config());
    const ScopedVariable path("PATH", sandbox.bin());
    EXPECT_FALSE(LaunchSupervisor::redirectToRegisteredAgent(kProgram));
}

TEST(LaunchSupervisorRun, GivesStatusAndStandardOutputOnly) {
    ShellSandbox sandbox;
    sandbox.installSystemctl("MainPID=12\n", 3);
    const InProcess scope(sandbox);
    const LaunchSupervisor::ToolResult result =
        LaunchSupervisor::run({QStringLiteral("show"), QStringLiteral("unit")});
    // The output is kept although the status is 3, and its line end is not trimmed. run adds
    // --user itself, so callers pass only what follows it.
    EXPECT_EQ(result, (LaunchSupervisor::ToolResult{3, QStringLiteral("MainPID=12\n")}));
    EXPECT_EQ(sandbox.systemctlCalls(), QStringList{QStringLiteral("--user show unit")});
}

TEST(LaunchSupervisorRun, OutputThatIsNotUtf8IsEmpty) {
    ShellSandbox sandbox;
    // The byte c3 opens a two-byte sequence, but 28 is a plain "(" and cannot continue it. The
    // readable "MainPID=" before it is dropped as well, while the status stays 0, so a caller
    // cannot tell this from a tool that printed nothing.
    sandbox.installSystemctl("MainPID=\xc3\x28\n", 0);
    const InProcess scope(sandbox);
    EXPECT_EQ(LaunchSupervisor::run({QStringLiteral("show")}),
              (LaunchSupervisor::ToolResult{0, QString()}));
}

TEST(LaunchSupervisorRun, MinusOneWhenSystemctlCannotStart) {
    ShellSandbox sandbox;
    const ScopedVariable path("PATH", sandbox.bin());
    // An exit status lies between 0 and 255, so -1 cannot be confused with one that systemctl
    // returned.
    EXPECT_EQ(LaunchSupervisor::run({QStringLiteral("show")}),
              (LaunchSupervisor::ToolResult{-1, QString()}));
}

TEST(LaunchSupervisorPaths, FollowTheConfigurationFolder) {
    ShellSandbox sandbox;
    const ScopedVariable config("XDG_CONFIG_HOME", sandbox.config());
    EXPECT_EQ(LaunchSupervisor::unitPath(), sandbox.unitPath());
    // Asked before and after installUnit in the same process, so the answer must come from the
    // disk each time and not be remembered.
    EXPECT_FALSE(LaunchSupervisor::agentInstalled());
    sandbox.installUnit();
    EXPECT_TRUE(LaunchSupervisor::agentInstalled());
}

// A package's unit stays in the system's folder; turning it on links it from the user's folder.
TEST(LaunchSupervisorPaths, APackagedUnitCountsOnceTurnedOn) {
    ShellSandbox sandbox;
    const ScopedVariable config("XDG_CONFIG_HOME", sandbox.config());
    sandbox.writeFile(QStringLiteral("usr/lib/systemd/user/") + LaunchSupervisor::unitName(),
                      "[Service]\nExecStart=/usr/bin/hourward --background\n");
    const QString wants = sandbox.config() + QStringLiteral("/systemd/user/default.target.wants");
    ASSERT_TRUE(QDir().mkpath(wants));
    const QString other = sandbox.root() + QStringLiteral("/usr/lib/systemd/user/other.service");
    // QFile::link takes the target first and the link's name second. The folder is now there and
    // not empty, so its mere existence must not count as our unit being turned on.
    ASSERT_TRUE(QFile::link(other, wants + QStringLiteral("/other.service")));
    EXPECT_FALSE(LaunchSupervisor::agentInstalled()) << "another unit turned on";

    ASSERT_TRUE(QFile::link(sandbox.root() + QStringLiteral("/usr/lib/systemd/user/") +
                                LaunchSupervisor::unitName(),
                            wants + QLatin1Char('/') + LaunchSupervisor::unitName()));
    EXPECT_TRUE(LaunchSupervisor::agentInstalled());
    // Confirms that the answer above came from the link, as there is still no unit file in the
    // user's own folder.
    EXPECT_FALSE(QFileInfo::exists(sandbox.unitPath()));
}

// The program as a whole: a copy started outside the unit quits quietly once the unit runs.
TEST(HourwardStart, HandsOverToTheRunningUnit) {
    ShellSandbox sandbox;
    sandbox.installUnit();
    sandbox.installSystemctl("LoadState=loaded\nMainPID=1\n");
    // MainPID=1 is another process, so the program must end by itself; run is used here, not
    // startApplication, which serves the cases where the application stays up.
    const ProgramRun run = sandbox.run({});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, QByteArray());
    EXPECT_FALSE(run.errors.contains(ShellSandbox::systemctlComplaint()));
    // start is called even though the unit already has a process. For systemd, starting an active
    // unit succeeds and changes nothing, so no separate check is needed.
    EXPECT_EQ(sandbox.systemctlCalls(), (QStringList{kShow, kStart}));
}

TEST(HourwardStart, TheUnitsOwnProcessStarts) {
    ShellSandbox sandbox;
    sandbox.installUnit();
    sandbox.installSystemctl("LoadState=loaded\nMainPID=@PPID@\n");
    const ProgramRun run = sandbox.startApplication({});
    EXPECT_TRUE(run.errors.contains(kApplicationStarted)) << run.errors.toStdString();
    EXPECT_EQ(run.status, 0);
    // Only the query is made: a start request from the unit's own process would be the first step
    // of handing over to itself.
    EXPECT_EQ(sandbox.systemctlCalls(), QStringList{kShow});
}

TEST(HourwardStart, StaysWhenTheUnitCannotStart) {
    ShellSandbox sandbox;
    sandbox.installUnit();
    // The query succeeds with 0 and the start fails with 1. The program must then run itself, or
    // the user would be left with no application at all.
    sandbox.installSystemctl("LoadState=loaded\nMainPID=0\n", 0, 1);
    const ProgramRun run = sandbox.startApplication({"--preview-overlay"});
    EXPECT_TRUE(run.errors.contains(kApplicationStarted)) << run.errors.toStdString();
    EXPECT_EQ(run.status, 0);
    // Both calls are made although --preview-overlay was given; unlike --preview, that flag does
    // not keep the program from asking systemd.
    EXPECT_EQ(sandbox.systemctlCalls(), (QStringList{kShow, kStart}));
}

TEST(HourwardStart, PreviewNeverAsksSystemd) {
    ShellSandbox sandbox;
    sandbox.installUnit();
    // The same unit and answer as in HandsOverToTheRunningUnit, so the flag alone makes the
    // difference.
    sandbox.installSystemctl("LoadState=loaded\nMainPID=1\n");
    const ProgramRun run = sandbox.startApplication({"--preview"});
    EXPECT_TRUE(run.errors.contains(kApplicationStarted)) << run.errors.toStdString();
    EXPECT_EQ(sandbox.systemctlCalls(), QStringList());
}

} // namespace
