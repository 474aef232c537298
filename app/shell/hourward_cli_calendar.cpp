#include "app/platform/settings.h"
#include "app/shell/hourward_cli_modes.h"
#include "app/sources/calendar_file_reader.h"
#include "core/clock.h"

#include <QDateTime>
#include <QLocale>

namespace HourwardCLI::Modes {

namespace {

constexpr double kTestLeadTime = 300;
constexpr double kTestDuration = 300;
constexpr double kTestAlarmBefore = 60;

} // namespace

int checkCalendar(bool statusOnly, QTextStream& output) {
    const Settings settings;
    const SystemClock clock;
    // Looking is all the command line does: it never creates folders to gain access.
    CalendarFileReader reader(settings, clock);
    if (!reader.hasFullAccess()) {
        printLine(output, QStringLiteral("Calendar access is needed. Allow access from Hourward's "
                                         "Connect calendars button."));
        return 3;
    }
    if (statusOnly) {
        printLine(output, QStringLiteral("Calendar access allowed; %1 calendars; %2 upcoming timed "
                                         "events.")
                              .arg(reader.calendars().size())
                              .arg(reader.events(clock.now()).size()));
        return 0;
    }

    NewCalendarEvent event;
    event.title = QStringLiteral("Hourward reminder test");
    event.start = clock.now() + kTestLeadTime;
    event.end = event.start + kTestDuration;
    event.notes = QStringLiteral(
        "Private test of Hourward's screen and phone reminders. No guests have been invited.");
    event.alarmBefore = kTestAlarmBefore;
    const Result<QString, CalendarWriteError> created = reader.createEvent(event);
    if (!created.ok()) {
        switch (created.error()) {
        case CalendarWriteError::noWritableCalendar:
            printLine(output, QStringLiteral("No writable default calendar is available."));
            return 4;
        case CalendarWriteError::saveFailed:
            printLine(output, QStringLiteral("Could not create the calendar test."));
            return 5;
        }
    }
    const QTime startTime =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(event.start * 1000)).time();
    printLine(output,
              QStringLiteral("Created a test meeting at %1 in %2.")
                  .arg(QLocale().toString(startTime, QLocale::ShortFormat), created.value()));
    return 0;
}

} // namespace HourwardCLI::Modes
