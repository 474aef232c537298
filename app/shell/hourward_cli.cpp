/*
 * Turns command-line flags into one mode, runs it and yields the process's exit status, or nothing
 * when no mode applies and the application should start. run() is a coroutine that tests the flags
 * in a fixed order, so the first match wins however the user arranged them. exec() drives it from
 * ordinary code and enters the event loop if the mode has to wait. The modes write their messages
 * through printLine(), while setSecret() reports by status alone.
 */
#include "app/shell/hourward_cli.h"

#include "app/keyring/secrets.h"
#include "app/shell/autostart.h"
#include "app/shell/cli_texts.h"
#include "app/shell/hourward_cli_modes.h"
#include "app/shell/start_flags.h"
#include "app/shell/system_login_item.h"
#include "core/credentials.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <algorithm>

namespace HourwardCLI {

namespace {

// The argument directly after the first occurrence of `flag`, whatever it is.
std::optional<QString> nextArgument(const QStringList& flags, const QString& flag) {
    // A flag given last has no value and yields nothing, so its mode is not chosen.
    const qsizetype at = flags.indexOf(flag);
    if (at < 0 || at + 1 >= flags.size())
        return std::nullopt;
    return flags.at(at + 1);
}

// Matches a whole argument at any position, so "--help=x" does not count as "--help".
bool present(const QStringList& flags, const char* flag) {
    return flags.contains(QLatin1StringView(flag));
}

// Arguments without "--" (the desktop may add single-dash ones of its own) are left alone, and so
// are the application's start flags.
bool hasUnknownFlag(const QStringList& flags) {
    // For example "--foo" is unknown, while "-foo" and "foo" pass.
    return std::any_of(flags.cbegin(), flags.cend(), [](const QString& flag) {
        return flag.startsWith(QLatin1StringView("--")) && flag != StartFlags::preview &&
               flag != StartFlags::previewOverlay && flag != StartFlags::background;
    });
}

} // namespace

// Skips the program's own name: from "hourward --render-preview /tmp/p" it returns "/tmp/p".
std::optional<QString> previewFolder(const QStringList& arguments) {
    return nextArgument(arguments.mid(1), QStringLiteral("--render-preview"));
}

// The arguments are taken by value because the coroutine may outlast the caller's list. `input`
// and `output` are references and must live until the task has finished.
QCoro::Task<std::optional<int>> run(QStringList arguments, QIODevice& input, QTextStream& output,
                                    PreviewRenderer renderPreviews) {
    const QStringList flags = arguments.mid(1);
    // What every program answers, before anything that could touch the user's data.
    if (present(flags, "--help"))
        co_return Modes::printHelp(output);
    if (present(flags, "--version"))
        co_return Modes::printVersion(output);
    // Without a renderer this mode is passed over, and the flags below get their turn.
    if (const std::optional<QString> folder = previewFolder(arguments); folder && renderPreviews)
        co_return co_await Modes::renderPreviews(renderPreviews, *folder, output);
    // The argument carries the secret's name; its value is read from `input` and so stays out of
    // the process's argument list.
    if (const std::optional<QString> name = nextArgument(flags, QStringLiteral("--set-secret")))
        co_return Modes::setSecret(*name, input);
    // Both flags share one mode, and "--sync-now" decides its variant when both are given. The
    // calendar flags below work the same way, with "--calendar-status" deciding.
    const bool syncNow = present(flags, "--sync-now");
    if (syncNow || present(flags, "--verify-connections"))
        co_return co_await Modes::verifyConnections(syncNow, output);
    if (present(flags, "--disable-login-service"))
        co_return Modes::disableLoginService(output);
    if (present(flags, "--enable-login"))
        co_return Modes::enableLogin(output);
    const bool statusOnly = present(flags, "--calendar-status");
    if (statusOnly || present(flags, "--create-test-meeting"))
        co_return co_await Modes::checkCalendar(statusOnly, output);
    // Has to come after the modes, because hasUnknownFlag() knows just the start flags and would
    // reject the mode flags too.
    if (hasUnknownFlag(flags)) {
        Modes::printLine(output, CliTexts::unknownCommand);
        co_return 64;
    }
    co_return std::nullopt;
}

std::optional<int> exec(const QStringList& arguments, QIODevice& input, QTextStream& output,
                        const PreviewRenderer& renderPreviews) {
    // The outer optional says whether run() has finished, the inner one is its result: finished
    // with an empty inner value means that the application should start.
    std::optional<std::optional<int>> outcome;
    bool waiting = false;
    auto drive = [&]() -> QCoro::Task<> {
        outcome = co_await run(arguments, input, output, renderPreviews);
        // Only a running event loop may be told to end: told while none runs, Qt would end the
        // next loop of this thread at once.
        if (waiting)
            QCoreApplication::exit(0);
    };
    // A QCoro task runs at once up to its first real wait. For "--version" the outcome is
    // therefore set before this line is done, and no event loop is entered.
    const QCoro::Task<> driving = drive();
    if (!outcome) {
        // Set before the loop starts, so that the coroutine, resumed from within it, knows there
        // is a loop to end.
        waiting = true;
        QCoreApplication::exec();
    }
    return *outcome;
}

namespace Modes {

void printLine(QTextStream& output, const QString& line) {
    // Flushed line by line, so a message is out before a long wait or the end of the process.
    output << line << '\n';
    output.flush();
}

// The renderer and the folder are taken by value, so they stay alive in the coroutine while it
// waits.
QCoro::Task<int> renderPreviews(PreviewRenderer render, QString folder, QTextStream& output) {
    QCoro::Task<std::optional<QString>> rendering = render(std::move(folder));
    // A value here is the failure's text; an empty result means that the previews were rendered.
    if (const std::optional<QString> failure = co_await rendering) {
        printLine(output, CliTexts::previewFailed(*failure));
        co_return 9;
    }
    printLine(output, CliTexts::previewsRendered);
    co_return 0;
}

// Returns 2 for a name outside the list, before any input is read, 1 when storing fails and 0 when
// it succeeds.
int setSecret(const QString& name, QIODevice& input) {
    static const QStringList importable{QString(KeyringAccount::pushoverUser),
                                        QString(KeyringAccount::pushoverToken),
                                        QString(KeyringAccount::serverToken)};
    if (!importable.contains(name))
        return 2;
    // Stateless, so input that breaks off inside a multi-byte character is an error instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString value = utf8.decode(input.readAll());
    // Text with decoding errors is discarded whole, so a credential with replacement characters is
    // not stored.
    value = utf8.hasError() ? QString() : Secrets::credential(value);
    return Secrets::set(name, value).ok() ? 0 : 1;
}

int disableLoginService(QTextStream& output) {
    if (!Autostart::remove()) {
        printLine(output, CliTexts::loginServiceNotRemoved);
        return 8;
    }
    printLine(output, CliTexts::loginServiceRemoved);
    return 0;
}

int enableLogin(QTextStream& output) {
    SystemLoginItem login;
    // An agent already installed counts as success, and nothing further is registered.
    if (login.agentInstalled()) {
        printLine(output, CliTexts::loginAlreadyConfigured);
        return 0;
    }
    if (!login.registerAtLogin()) {
        printLine(output, CliTexts::loginRefused);
        return 8;
    }
    printLine(output, CliTexts::loginRegistered);
    return 0;
}

} // namespace Modes

} // namespace HourwardCLI
