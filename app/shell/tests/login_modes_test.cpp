// Start at login: the two command-line modes run as the built program, and the autostart entry
// read and launched by GIO, the freedesktop library that sessions use to start such entries.

#include "app/shell/autostart.h"
#include "app/shell/cli_texts.h"
#include "app/shell/system_login_item.h"
#include "shell_sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

namespace {

// The expected lines are full texts, compared as the program's only output.
const QString kAlreadyConfigured =
    QStringLiteral("Start at login and crash restart are already configured.");
const QString kRegistered = QStringLiteral("Start at login registered.");
const QString kRefused = CliTexts::loginRefused;
const QString kRemoved = CliTexts::loginServiceRemoved;
const QString kNotRemoved = QStringLiteral("Login registration could not be removed.");

// GIO hands out a counted reference that must be released with g_object_unref. The unique_ptr
// skips the deleter for null, so a failed load needs no special care.
struct AppInfoDeleter {
    void operator()(GDesktopAppInfo* info) const { g_object_unref(info); }
};
using AppInfo = std::unique_ptr<GDesktopAppInfo, AppInfoDeleter>;

// Gives null when GIO cannot read the entry or does not find its program, so callers check the
// result before using it.
AppInfo loadEntry(const QString& path) {
    return AppInfo(g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData()));
}

// The systemd unit already starts the program at login, so success is reported and no second
// starter is written.
TEST(EnableLogin, WithTheUnitInstalledRegistersNothing) {
    ShellSandbox sandbox;
    sandbox.installUnit();
    const ProgramRun run = sandbox.run({"--enable-login"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines(), QStringList{kAlreadyConfigured});
    EXPECT_FALSE(QFileInfo::exists(sandbox.autostartEntryPath()));
}

// The sandbox has no unit here, so the entry is needed. It names the program by its canonical
// path, with symbolic links resolved.
TEST(EnableLogin, WritesAnAutostartEntryForThisProgram) {
    ShellSandbox sandbox;
    const ProgramRun run = sandbox.run({"--enable-login"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines(), QStringList{kRegistered});
    const AppInfo entry = loadEntry(sandbox.autostartEntryPath());
    ASSERT_TRUE(entry) << "GIO cannot read the entry";
    // In the background, so that the window does not open at every login.
    EXPECT_STREQ(
        g_app_info_get_commandline(G_APP_INFO(entry.get())),
        QFile::encodeName(QFileInfo(hourwardProgram()).canonicalFilePath() + " --background")
            .constData());
    // The entry decides what runs at login, so other users must not be able to write it.
    EXPECT_EQ(QFileInfo(sandbox.autostartEntryPath()).permissions() & QFileDevice::WriteOther,
              QFileDevice::Permissions());
}

// A file named "autostart" makes it impossible to create the folder, and the failure is reported
// with status 8.
TEST(EnableLogin, ReportsAnEntryThatCannotBeWritten) {
    ShellSandbox sandbox;
    // The autostart folder's place is taken by a file.
    sandbox.writeFile(sandbox.config() + "/autostart", "not a folder");
    const ProgramRun run = sandbox.run({"--enable-login"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 8);
    EXPECT_EQ(run.lines(), QStringList{kRefused});
}

// Both starters exist at first, and only the entry goes; the unit must survive, as the printed
// line promises.
TEST(DisableLoginService, RemovesTheEntryAndLeavesTheUnit) {
    ShellSandbox sandbox;
    sandbox.installUnit();
    sandbox.writeFile(sandbox.autostartEntryPath(), "[Desktop Entry]\nType=Application\n");
    const ProgramRun run = sandbox.run({"--disable-login-service"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines(), QStringList{kRemoved});
    EXPECT_FALSE(QFileInfo::exists(sandbox.autostartEntryPath()));
    EXPECT_TRUE(QFileInfo::exists(sandbox.unitPath()));
}

// The wanted state already holds, so a missing entry counts as success and prints the same line.
TEST(DisableLoginService, SucceedsWithoutAnEntry) {
    ShellSandbox sandbox;
    const ProgramRun run = sandbox.run({"--disable-login-service"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines(), QStringList{kRemoved});
}

// A folder that is not empty cannot be deleted like a file, so the removal fails even with full
// rights to the sandbox.
TEST(DisableLoginService, ReportsAnEntryThatCannotBeRemoved) {
    ShellSandbox sandbox;
    // A folder with something in it stands where the entry would be.
    sandbox.writeFile(sandbox.autostartEntryPath() + "/inside", "x");
    const ProgramRun run = sandbox.run({"--disable-login-service"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 8);
    EXPECT_EQ(run.lines(), QStringList{kNotRemoved});
}

// A program path with every character the launcher's argument splitting, the field codes and the
// entry's own escapes treat specially still starts that very program.
TEST(AutostartEntry, StartsAProgramWhosePathNeedsQuoting) {
    ShellSandbox sandbox;
    // Holds spaces, a tab, a dollar sign, both kinds of quotes, backticks, a backslash,
    // parentheses, a semicolon and a hash sign. The percent sign has its own test below.
    const QString folder = sandbox.root() + QStringLiteral("/a b\t$HOME \"q\" `x` 50's \\ (1);#");
    const QString program = folder + QStringLiteral("/start");
    // The script writes the path it was started by into a file beside itself, without a line end,
    // so the content can be compared with the program's path directly.
    sandbox.writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > \"$(dirname \"$0\")/started\"\n");
    ASSERT_TRUE(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
    // Autostart runs inside this test process here, so the variable has to point at the sandbox
    // before add is called; otherwise the user's own autostart folder would be written.
    const ScopedVariable config("XDG_CONFIG_HOME", sandbox.config());
    ASSERT_TRUE(Autostart::add(program));
    ASSERT_EQ(Autostart::entryPath(), sandbox.autostartEntryPath());

    const AppInfo entry = loadEntry(Autostart::entryPath());
    ASSERT_TRUE(entry) << "GIO cannot read the entry";
    GError* error = nullptr;
    ASSERT_TRUE(g_app_info_launch(G_APP_INFO(entry.get()), nullptr, nullptr, &error))
        << (error ? error->message : "");

    QFile started(folder + QStringLiteral("/started"));
    QElapsedTimer waited;
    waited.start();
    // The launch returns without waiting for the program to do its work, so the test polls every
    // 20 ms for up to ten seconds.
    while (!started.exists() && waited.elapsed() < 10'000)
        QThread::msleep(20);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the program did not start";
    EXPECT_EQ(QString::fromUtf8(started.readAll()), program);
}

// "%" starts a field code in an Exec value; a literal one is written twice.
TEST(AutostartEntry, DoublesThePercentSign) {
    // The line ends on both sides pin the whole Exec line: "50%" becomes "50%%" and nothing else
    // in the path changes.
    EXPECT_TRUE(Autostart::entry(QStringLiteral("/opt/50%/hourward"))
                    .contains("\nExec=/opt/50%%/hourward --background\n"));
}

TEST(AutostartEntry, RemovingItUnregisters) {
    ShellSandbox sandbox;
    const ScopedVariable config("XDG_CONFIG_HOME", sandbox.config());
    ASSERT_TRUE(Autostart::add(hourwardProgram()));
    ASSERT_TRUE(Autostart::add(hourwardProgram())); // replaces the entry in place
    EXPECT_TRUE(QFileInfo::exists(Autostart::entryPath()));
    EXPECT_TRUE(Autostart::remove());
    EXPECT_FALSE(QFileInfo::exists(Autostart::entryPath()));
    // A second removal finds no entry and still succeeds, like the command-line mode without an
    // entry.
    EXPECT_TRUE(Autostart::remove());
}

// The application menu's entry, as the desktop reads it.
TEST(MenuEntry, StartsHourwardFoundOnThePath) {
    // The entry names the program without a folder, and GIO searches PATH for it while loading, so
    // this must come before loadEntry.
    const ScopedVariable path("PATH", QFileInfo(hourwardProgram()).path());
    const AppInfo entry = loadEntry(QStringLiteral(HOURWARD_MENU_ENTRY));
    ASSERT_TRUE(entry) << "GIO cannot read the entry";
    EXPECT_STREQ(g_app_info_get_name(G_APP_INFO(entry.get())), "Hourward");
    EXPECT_STREQ(g_app_info_get_executable(G_APP_INFO(entry.get())), "hourward");
    // False would mean that the entry is hidden from the menu, for example by NoDisplay.
    EXPECT_TRUE(g_app_info_should_show(G_APP_INFO(entry.get())));
}

// What the application model's "Start at login" uses.
TEST(SystemLoginItem, FindsTheUnitAndRegistersThisProgram) {
    // Goes through the states in order: nothing registered, entry only, nothing again, then unit
    // only. One object is used throughout, so its answers must follow the files as they change.
    ShellSandbox sandbox;
    const ScopedVariable config("XDG_CONFIG_HOME", sandbox.config());
    SystemLoginItem login;
    EXPECT_FALSE(login.agentInstalled());
    ASSERT_TRUE(login.registerAtLogin());
    const AppInfo entry = loadEntry(sandbox.autostartEntryPath());
    ASSERT_TRUE(entry);
    // The login item runs inside the test process, so the registered program is the test binary
    // itself.
    EXPECT_STREQ(
        g_app_info_get_commandline(G_APP_INFO(entry.get())),
        QFile::encodeName(QCoreApplication::applicationFilePath() + " --background").constData());
    EXPECT_TRUE(login.startsAtLogin());
    // Off is off: the entry goes.
    EXPECT_TRUE(login.unregisterAtLogin());
    EXPECT_FALSE(login.startsAtLogin());
    EXPECT_FALSE(QFileInfo::exists(sandbox.autostartEntryPath()));
    sandbox.installUnit();
    EXPECT_TRUE(login.agentInstalled());
    // The entry is gone by now, so the installed unit alone is enough to count as starting at
    // login.
    EXPECT_TRUE(login.startsAtLogin());
}

} // namespace
