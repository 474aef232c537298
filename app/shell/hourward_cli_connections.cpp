#include "app/keyring/secret_cache.h"
#include "app/keyring/secrets.h"
#include "app/model/network_link.h"
#include "app/model/secret_store.h"
#include "app/platform/settings.h"
#include "app/shell/cli_texts.h"
#include "app/shell/hourward_cli_modes.h"
#include "app/shell/schedule_upload.h"
#include "app/sources/fantastical_reader.h"
#include "core/credentials.h"
#include "core/meeting_selection.h"

#include <QScopeGuard>

#include <chrono>
#include <memory>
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

} // namespace

QCoro::Task<int> verifyConnections(bool syncNow, QTextStream& output) {
    const SystemClock clock;
    const Settings settings;
    // The link the application uses, over the keyring's copy in memory; a one-shot command waits
    // for the server token before it asks anything.
    const std::unique_ptr<SecretStore> secrets = SecretStore::keyring();
    const std::unique_ptr<NetworkLink> server = NetworkLink::internet(clock, settings, *secrets);
    // Whichever way the check ends, the keyring's reads end before the process does.
    const auto settle = qScopeGuard([] { SecretCache::flush(std::chrono::seconds(3)); });
    co_await secrets->fetch(QString(KeyringAccount::serverToken));
    const FantasticalReader::ReadResult read =
        co_await FantasticalReader::read(settings, settings.excludedCalendars());
    if (!read.ok()) {
        printLine(output, failureLine(read.error()));
        co_return 6;
    }
    const FantasticalSnapshot& snapshot = read.value();
    printLine(output, CliTexts::fantasticalRead(snapshot.events.size(), snapshot.skipped));

    if (syncNow) {
        // A list the keyring could not give is not an empty one: uploading without it would take
        // the meetings added by hand off the server's schedule, and their phone alerts with them.
        const SecretAnswer manual = co_await secrets->read(QString(KeyringAccount::manualMeetings));
        if (!manual.readable()) {
            printLine(output, CliTexts::connectionFailed);
            co_return 6;
        }
        const QList<Meeting> schedule =
            MeetingSelection::uploaded(snapshot.events, ScheduleUpload::manualMeetings(manual.text),
                                       ScheduleUpload::overrides(settings.meetingChoices()));
        const auto uploaded =
            co_await server->serverPost(QStringLiteral("snapshot"), ScheduleUpload::body(schedule));
        if (!uploaded.ok()) {
            printLine(output, CliTexts::connectionFailed);
            co_return 6;
        }
        printLine(output, CliTexts::scheduleSynced(schedule.size()));
    }

    const auto state = co_await server->serverState();
    if (!state.ok()) {
        printLine(output, CliTexts::connectionFailed);
        co_return 6;
    }
    const ServerHealth& health = state.value().health;
    printLine(output, CliTexts::serverState(state.value().events.size(), health.scheduler,
                                            health.configured));
    co_return health.scheduler&& health.configured ? 0 : 7;
}

} // namespace HourwardCLI::Modes
