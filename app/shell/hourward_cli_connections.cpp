#include "app/net/network.h"
#include "app/net/secrets.h"
#include "app/platform/settings.h"
#include "app/shell/hourward_cli_modes.h"
#include "app/shell/schedule_upload.h"
#include "app/sources/fantastical_reader.h"

#include <variant>

namespace HourwardCLI::Modes {

namespace {

// The one sentence for every failure that is not a classified Fantastical failure: whatever went
// wrong, its details could name the server, a credential or a meeting, so none are printed.
const QString kConnectionFailed = QStringLiteral(
    "Connection verification failed. No credentials or calendar content were logged.");

QString failureLine(const FantasticalReadFailure& failure) {
    if (const auto* error = std::get_if<FantasticalReadError>(&failure))
        return message(*error);
    return kConnectionFailed;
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
    printLine(output, QStringLiteral("Fantastical: %1 timed occurrences, %2 skipped records.")
                          .arg(snapshot.events.size())
                          .arg(snapshot.skipped));

    if (syncNow) {
        const QList<Meeting> schedule = ScheduleUpload::selected(
            snapshot.events,
            ScheduleUpload::manualMeetings(Secrets::get(QStringLiteral("manual-meetings"))),
            ScheduleUpload::overrides(settings.meetingChoices()));
        const auto uploaded = co_await Network::server<OKResponse>(QStringLiteral("snapshot"),
                                                                   ScheduleUpload::body(schedule));
        if (!uploaded.ok()) {
            printLine(output, kConnectionFailed);
            co_return 6;
        }
        printLine(
            output,
            QStringLiteral("Alert schedule: %1 selected meetings synced.").arg(schedule.size()));
    }

    const auto state = co_await Network::server<ServerState>(QStringLiteral("state"));
    if (!state.ok()) {
        printLine(output, kConnectionFailed);
        co_return 6;
    }
    const ServerHealth& health = state.value().health;
    printLine(
        output,
        QStringLiteral("Server: %1 events, scheduler %2, Pushover %3.")
            .arg(state.value().events.size())
            .arg(health.scheduler ? QStringLiteral("running") : QStringLiteral("stopped"),
                 health.configured ? QStringLiteral("configured") : QStringLiteral("missing")));
    co_return health.scheduler&& health.configured ? 0 : 7;
}

} // namespace HourwardCLI::Modes
