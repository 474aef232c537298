/*
 * Reads the desktop calendars once, then prints what the read found or saves a short test meeting,
 * with a separate exit status for each kind of failure. Both uses share the same path: feeds are
 * awaited first, then the read, then the access check. A status request ends before any event is
 * built, so it leaves the calendars as they were.
 */
#include "app/platform/settings.h"
#include "app/shell/cli_texts.h"
#include "app/shell/hourward_cli_modes.h"
#include "app/sources/desktop_calendar_reader.h"
#include "core/clock.h"

#include <QDateTime>
#include <QLocale>

namespace HourwardCLI::Modes {

namespace {

// All in seconds, like the clock: with now at 1000, the test meeting runs from 1300 to 1600 and
// asks for an alarm 60 before its start.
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
    // The reader may have no feeds, hence the test here and again before their states are printed.
    if (reader->feeds())
        co_await reader->feeds()->ready();
    const CalendarRead seen = co_await reader->read(clock.now());
    if (!seen.access) {
        printLine(output, CliTexts::calendarAccessNeeded);
        co_return 3;
    }
    if (statusOnly) {
        printLine(output, CliTexts::calendarStatus(seen.calendars.size(), seen.events.size()));
        for (const QString& calendar : seen.unreadable)
            printLine(output, CliTexts::calendarUnreadable(calendar));
        for (const QString& source : seen.late)
            printLine(output, CliTexts::sourceLate(source));
        for (const QString& calendar : seen.stale)
            printLine(output, CliTexts::calendarStale(calendar));
        if (reader->feeds())
            printFeedStates(*reader->feeds(), output);
        // Unreadable, late or stale calendars are reported but do not change the status.
        co_return 0;
    }

    NewCalendarEvent event;
    event.title = CliTexts::testMeetingTitle;
    event.start = clock.now() + kTestLeadTime;
    event.end = event.start + kTestDuration;
    event.notes = CliTexts::testMeetingNotes;
    event.alarmBefore = kTestAlarmBefore;
    const Result<QString, CalendarWriteError> created = co_await reader->createEvent(event);
    if (!created.ok()) {
        // Both cases end the coroutine, so value() further down is reached with an event that was
        // created.
        switch (created.error()) {
        case CalendarWriteError::noWritableCalendar:
            printLine(output, CliTexts::noWritableCalendar);
            co_return 4;
        case CalendarWriteError::saveFailed:
            printLine(output, CliTexts::testMeetingFailed);
            co_return 5;
        }
    }
    // Seconds become whole milliseconds, the rest cut off: 1300.5 gives 1300500. The time of day
    // is in the local zone.
    const QTime startTime =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(event.start * 1000)).time();
    printLine(output, CliTexts::testMeetingCreated(
                          QLocale().toString(startTime, QLocale::ShortFormat), created.value()));
    co_return 0;
}

} // namespace HourwardCLI::Modes
