#include "app/platform/settings.h"
#include "app/shell/cli_texts.h"
#include "app/shell/hourward_cli_modes.h"
#include "app/sources/desktop_calendar_reader.h"
#include "core/clock.h"
#include "core/clock_text.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>

namespace HourwardCLI::Modes {

namespace {

constexpr double kTestLeadTime = 300;
constexpr double kTestDuration = 300;
constexpr double kTestAlarmBefore = 60;

} // namespace

QCoro::Task<int> checkCalendar(bool statusOnly, QTextStream& output) {
    const Settings settings;
    const SystemClock clock;
    // Looking is all the command line does: it never creates folders to gain access.
    // Nor does it fetch calendars by address: it reads the copies the application keeps.
    const std::unique_ptr<DesktopCalendarReader> reader =
        DesktopCalendarReader::make(settings, clock, FeedCalendarReader::Fetching::onlyWhenAdding);
    if (reader->feeds())
        co_await reader->feeds()->ready();
    const CalendarRead seen = co_await reader->read(clock.now());
    if (statusOnly) {
        if (!seen.access) {
            printLine(output, CliTexts::calendarAccessNeeded);
            co_return 3;
        }
        printLine(output, CliTexts::calendarStatus(seen.calendars.size(), seen.events.size()));
        for (const QString& calendar : seen.unreadable)
            printLine(output, CliTexts::calendarUnreadable(calendar));
        for (const QString& source : seen.late)
            printLine(output, CliTexts::sourceLate(source));
        for (const QString& calendar : seen.stale)
            printLine(output, CliTexts::calendarStale(calendar));
        if (reader->feeds())
            printFeedStates(*reader->feeds(), output);
        co_return 0;
    }

    // Without a readable calendar the test meeting goes into Hourward's own, made for it.
    if (!seen.access && !reader->requestAccess().ok()) {
        printLine(output, CliTexts::calendarAccessNeeded);
        co_return 3;
    }
    NewCalendarEvent event;
    event.title = CliTexts::testMeetingTitle;
    // A video link, so the meeting alerts as a real one would: a room of its own on a service
    // the alert rules accept, which nobody else is invited to.
    event.url = CliTexts::testMeetingLink(QUuid::createUuid().toString(QUuid::Id128).left(12));
    event.start = clock.now() + kTestLeadTime;
    event.end = event.start + kTestDuration;
    event.notes = CliTexts::testMeetingNotes;
    event.alarmBefore = kTestAlarmBefore;
    const Result<QString, CalendarWriteError> created = co_await reader->createEvent(event);
    if (!created.ok()) {
        switch (created.error()) {
        case CalendarWriteError::noWritableCalendar:
            printLine(output, CliTexts::noWritableCalendar);
            co_return 4;
        case CalendarWriteError::saveFailed:
            printLine(output, CliTexts::testMeetingFailed);
            co_return 5;
        }
    }
    const QTime startTime =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(event.start * 1000)).time();
    printLine(output,
              CliTexts::testMeetingCreated(ClockText::timeOfDay(startTime), created.value()));
    co_return 0;
}

} // namespace HourwardCLI::Modes
