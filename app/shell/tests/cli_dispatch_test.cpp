// The dispatcher of the hourward program: which mode a command line selects, in which order, with
// which lines and exit status. Each row runs the built program in a private home without a
// keyring, calendars, server or systemd unit.

#include "app/platform/settings.h"
#include "app/shell/cli_texts.h"
#include "app/shell/hourward_cli.h"
#include "app/sources/source_texts.h"
#include "shell_sandbox.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <optional>

namespace {

// What the tray application says first when it starts without a session bus, as in the sandbox.
const QByteArray kApplicationStarted = QByteArrayLiteral("Hourward found no session bus");
const QString kUnknown =
    QStringLiteral("Unknown or incomplete command. No application window was opened.");
const QString kNoCache = SourceTexts::databaseUnavailable;
const QString kNoCalendar = QStringLiteral(
    "Calendar access is needed. Allow access from Hourward's Connect calendars button.");
// Without Fantastical, the user's calendars are read in its place (none here), then the server is
// asked (none here either).
const QStringList kNoSource = {kNoCalendar, QStringLiteral("Calendars: 0 timed occurrences."),
                               CliTexts::connectionFailed};
const QString kLoginRemoved = CliTexts::loginServiceRemoved;
const QString kLoginRegistered = QStringLiteral("Start at login registered.");

struct Row {
    const char* name;
    QStringList arguments;
    // Absent: standard input stays open and silent, so the row also shows it is not read.
    std::optional<QByteArray> input;
    int status;
    QStringList lines;
    // No mode applies: the tray application starts (and is then stopped by the test).
    bool application = false;
};

// Test names and failure messages show the row's name.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class Dispatch : public testing::TestWithParam<Row> {};

TEST_P(Dispatch, SelectsTheFirstModeThatApplies) {
    const Row& row = GetParam();
    ShellSandbox sandbox;
    sandbox.installSystemctl("LoadState=loaded\nMainPID=0\n");
    if (row.application) {
        const ProgramRun run = sandbox.startApplication(row.arguments);
        EXPECT_TRUE(run.errors.contains(kApplicationStarted)) << run.errors.toStdString();
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0) << "a termination signal stops the application cleanly";
        EXPECT_EQ(run.lines(), QStringList());
        EXPECT_EQ(sandbox.systemctlCalls(), QStringList());
        return;
    }
    const ProgramRun run = sandbox.run(row.arguments, row.input);
    ASSERT_TRUE(run.finished) << "still running at the time limit";
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.lines(), row.lines);
    EXPECT_EQ(run.errors, QByteArray());
    // Without a unit file there is nobody to hand over to.
    EXPECT_EQ(sandbox.systemctlCalls(), QStringList());
}

const QByteArray kSecret = QByteArrayLiteral("a-secret-value-of-32-characters!");

INSTANTIATE_TEST_SUITE_P(
    Table, Dispatch,
    testing::Values(
        Row{"NoArguments", {}, QByteArray(), 0, {}, true},
        Row{"Preview", {"--preview"}, QByteArray(), 0, {}, true},
        Row{"Background", {"--background"}, QByteArray(), 0, {}, true},
        Row{"BothStartFlags", {"--preview-overlay", "--preview"}, QByteArray(), 0, {}, true},
        // The desktop may add arguments of its own; only "--" arguments are judged.
        Row{"SingleDashAndPlainArguments", {"-psn_0_4242", "plain"}, QByteArray(), 0, {}, true},
        Row{"DoubleDashAlone", {"--"}, QByteArray(), 64, {kUnknown}},
        Row{"Misspelled", {"--sync"}, QByteArray(), 64, {kUnknown}},
        Row{"StartFlagInAnotherCase", {"--preview", "--Preview"}, QByteArray(), 64, {kUnknown}},
        Row{"RenderPreviewLast", {"--render-preview"}, QByteArray(), 64, {kUnknown}},
        Row{"SetSecretLast", {"--set-secret"}, QByteArray(), 64, {kUnknown}},
        Row{"SetSecretUnknownName", {"--set-secret", "bogus"}, std::nullopt, 2, {}},
        Row{"SetSecretNameIsTheNextArgument", {"--set-secret", "--sync-now"}, std::nullopt, 2, {}},
        Row{"SetSecretManualMeetingsRefused",
            {"--set-secret", "manual-meetings"},
            std::nullopt,
            2,
            {}},
        Row{"SetSecretWithoutKeyring", {"--set-secret", "server-token"}, kSecret, 1, {}},
        Row{"VerifyWithoutCache", {"--verify-connections"}, QByteArray(), 6, kNoSource},
        Row{"ModesComeBeforeTheGuard", {"--bogus", "--sync-now"}, QByteArray(), 6, kNoSource},
        Row{"SecretBeforeConnections",
            {"--verify-connections", "--set-secret", "bogus"},
            std::nullopt,
            2,
            {}},
        Row{"ConnectionsBeforeLogin",
            {"--enable-login", "--verify-connections"},
            QByteArray(),
            6,
            kNoSource},
        Row{"DisableBeforeEnable",
            {"--enable-login", "--disable-login-service"},
            QByteArray(),
            0,
            {kLoginRemoved}},
        Row{"EnableBeforeCalendar",
            {"--calendar-status", "--enable-login"},
            QByteArray(),
            0,
            {kLoginRegistered}},
        Row{"CalendarStatusBeforeGuard",
            {"--calendar-status", "--bogus"},
            QByteArray(),
            3,
            {kNoCalendar}},
        Row{"CalendarStatusBeforePreview",
            {"--calendar-status", "--preview"},
            QByteArray(),
            3,
            {kNoCalendar}}),
    [](const testing::TestParamInfo<Row>& paramInfo) { return std::string(paramInfo.param.name); });

// Where Fantastical's folder exists, the check reads its cache, and a cache it cannot open ends it.
TEST(Dispatch, WhereFantasticalIsSetUpTheCheckReadsItsCache) {
    ShellSandbox sandbox;
    QString container;
    sandbox.configure([&](Settings& settings) { container = settings.fantasticalContainer(); });
    ASSERT_TRUE(
        QDir().mkpath(sandbox.home() + "/Library/Group Containers/" + container + "/Database"));
    const ProgramRun run = sandbox.run({"--verify-connections"}, QByteArray());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.lines(), QStringList{kNoCache});
}

TEST(Dispatch, NeverPrintsTheSecretItWasGiven) {
    ShellSandbox sandbox;
    const ProgramRun run = sandbox.run({"--set-secret", "server-token"}, "  " + kSecret + "\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.output.contains(kSecret));
    EXPECT_FALSE(run.errors.contains(kSecret));
}

// The dispatcher in this process, on streams the test holds.
TEST(DispatchInProcess, ReadsInputOnlyForAnAllowedSecretName) {
    QByteArray bytes = kSecret;
    QBuffer input(&bytes);
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    QString printed;
    QTextStream output(&printed);
    EXPECT_EQ(HourwardCLI::exec({"hourward", "--set-secret", "pushover"}, input, output), 2);
    EXPECT_EQ(input.pos(), 0);
    EXPECT_EQ(printed, QString());

    EXPECT_EQ(HourwardCLI::exec({"hourward", "--preview", "--bogus"}, input, output), 64);
    EXPECT_EQ(printed, kUnknown + "\n");
    EXPECT_EQ(input.pos(), 0);
}

TEST(DispatchInProcess, StartFlagsLeaveTheStartToTheApplication) {
    QBuffer input;
    QString printed;
    QTextStream output(&printed);
    EXPECT_EQ(HourwardCLI::exec({"hourward", "--preview-overlay", "-psn_0_1"}, input, output),
              std::nullopt);
    EXPECT_EQ(printed, QString());
}

// The program's start-up goes on after the modes: a loop it runs later must not end at once.
TEST(DispatchInProcess, LeavesTheEventLoopUsableAfterAModeThatDidNotWait) {
    QBuffer input;
    QString printed;
    QTextStream output(&printed);
    EXPECT_EQ(HourwardCLI::exec({"hourward", "--bogus"}, input, output), 64);
    QEventLoop loop;
    bool ran = false;
    QTimer::singleShot(0, &loop, [&] {
        ran = true;
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(ran);
}

} // namespace
