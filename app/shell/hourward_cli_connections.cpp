/*
 * Checks the chain from calendar to server in the order the data travels: the Fantastical read,
 * then on request an upload of meetings selected from it, then a query of the server's state. The
 * first failing step prints a line and ends the command with 6. Asking for the state last means a
 * sync reports what the server says after it took the new schedule.
 */
#include "app/net/network.h"
#include "app/net/secrets.h"
#include "app/net/server_trust.h"
#include "app/platform/settings.h"
#include "app/shell/cli_texts.h"
#include "app/shell/hourward_cli_modes.h"
#include "app/shell/schedule_upload.h"
#include "app/sources/fantastical_reader.h"

#include <variant>

namespace HourwardCLI::Modes {

namespace {

// The variant holds either a read error with its own message or another kind of failure; get_if
// gives null for the latter, which gets the general line.
QString failureLine(const FantasticalReadFailure& failure) {
    if (const auto* error = std::get_if<FantasticalReadError>(&failure))
        return message(*error);
    return CliTexts::connectionFailed;
}

// The user's server as the settings and the keyring name it now (a one-shot command may wait
// for the keyring).
NetworkAccess serverAccess(const Settings& settings) {
    // Both requests go to the user's server, so the Pushover fields stay empty. The token is
    // looked up on each call, twice with syncNow.
    return NetworkAccess{.serverURL = settings.serverURL(),
                         .serverToken = Secrets::get(QStringLiteral("server-token")),
                         .pushoverAPIHost = {},
                         .pushoverUser = {},
                         .pushoverToken = {},
                         .timeout = Network::requestTimeout,
                         .pinLocations = ServerTrust::pinLocations()};
}

} // namespace

QCoro::Task<int> verifyConnections(bool syncNow, QTextStream& output) {
    const Settings settings;
    const FantasticalReader::ReadResult read =
        co_await FantasticalReader::read(settings, settings.excludedCalendars());
    if (!read.ok()) {
        printLine(output, failureLine(read.error()));
        co_return 6;
    }
    const FantasticalSnapshot& snapshot = read.value();
    printLine(output, CliTexts::fantasticalRead(snapshot.events.size(), snapshot.skipped));

    if (syncNow) {
        const QList<Meeting> schedule = ScheduleUpload::selected(
            snapshot.events,
            ScheduleUpload::manualMeetings(Secrets::get(QStringLiteral("manual-meetings"))),
            ScheduleUpload::overrides(settings.meetingChoices()));
        const auto uploaded = co_await Network::server<OKResponse>(
            serverAccess(settings), QStringLiteral("snapshot"), ScheduleUpload::body(schedule));
        if (!uploaded.ok()) {
            printLine(output, CliTexts::connectionFailed);
            co_return 6;
        }
        printLine(output, CliTexts::scheduleSynced(schedule.size()));
    }

    const auto state =
        co_await Network::server<ServerState>(serverAccess(settings), QStringLiteral("state"));
    if (!state.ok()) {
        printLine(output, CliTexts::connectionFailed);
        co_return 6;
    }
    const ServerHealth& health = state.value().health;
    printLine(output, CliTexts::serverState(state.value().events.size(), health.scheduler,
                                            health.configured));
    // A server that answers can still fail here: a running scheduler with configured false prints
    // its state, then gives 7.
    co_return health.scheduler&& health.configured ? 0 : 7;
}

} // namespace HourwardCLI::Modes
