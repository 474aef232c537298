// Figures for reading the local calendar store: a synced calendar of many one-event files with
// some long-running series, as every refresh after the first reads it, and the expansion of old
// series alone.
#include "app/platform/settings.h"
#include "app/sources/calendar_file_reader.h"
#include "app/sources/file_stamp.h"
#include "calendar/calendar_ics_reader.h"
#include "core/clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

constexpr double kNow = 1741608000; // 2025-03-10 12:00 UTC

QByteArray calendarFile(const QByteArray& uid, const QByteArray& lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\n" + lines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// One event per file over the past and coming months; every tenth a weekly series begun in 2015
// in a named zone.
QByteArray eventNumber(int n) {
    const QByteArray uid = "event-" + QByteArray::number(n);
    if (n % 10 == 0)
        return calendarFile(uid, "DTSTART;TZID=Europe/Berlin:20150105T" +
                                     QByteArray::number(80000 + (n % 9) * 10000) +
                                     "\r\nDURATION:PT1H\r\nSUMMARY:Series\r\n"
                                     "RRULE:FREQ=WEEKLY;BYDAY=MO,TH\r\n");
    const QDateTime start =
        QDateTime::fromSecsSinceEpoch(qint64(kNow) + qint64{n - 500} * 7200, QTimeZone::utc());
    return calendarFile(
        uid, "DTSTART:" + start.toString(QStringLiteral("yyyyMMddThhmmssZ")).toLatin1() +
                 "\r\nDURATION:PT30M\r\nSUMMARY:Meeting " + QByteArray::number(n) +
                 "\r\nDESCRIPTION:Join https://zoom.us/j/" + QByteArray::number(1000 + n) + "\r\n");
}

void BM_EventsOfASyncedCalendar(benchmark::State& state) {
    QTemporaryDir home;
    const QString folder = home.path() + QStringLiteral("/cal/work");
    QDir().mkpath(folder);
    const int count = int(state.range(0));
    for (int n = 0; n < count; ++n) {
        QFile out(folder + QStringLiteral("/%1.ics").arg(n));
        if (!out.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot write the calendar");
        out.write(eventNumber(n));
    }
    // A store is steady once its files' times lie further back than the reader's margin; until
    // then it reads them again at every refresh.
    std::this_thread::sleep_for(std::chrono::nanoseconds(FileStamp::unsettledNs) +
                                std::chrono::seconds(1));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    Settings settings(home.path() + QStringLiteral("/settings.conf"));
    settings.setCalendarRoots({home.path() + QStringLiteral("/cal")});
    ManualClock clock(kNow);
    CalendarFileReader reader(settings, clock);
    // The first read parses every file; the figure is for the refreshes after it.
    qsizetype meetings = reader.events(kNow).size();
    for (auto _ : state)
        meetings = reader.events(kNow).size();
    state.counters["meetings"] = double(meetings);
}
BENCHMARK(BM_EventsOfASyncedCalendar)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// A daily series skips ahead to the window; one repeating every two hours steps from its start.
void BM_ExpandOldSeries(benchmark::State& state) {
    const QByteArray rule =
        state.range(0) == 0 ? "RRULE:FREQ=DAILY\r\n" : "RRULE:FREQ=HOURLY;INTERVAL=2\r\n";
    const QList<CalendarIcsReader::File> files{
        {calendarFile("old", "DTSTART:20100101T090000Z\r\nDURATION:PT15M\r\n" + rule),
         QStringLiteral("old.ics")}};
    qsizetype occurrences = 0;
    for (auto _ : state)
        occurrences =
            CalendarIcsReader::occurrences(files, kNow - 120, kNow + 14 * 86400, {}).size();
    state.counters["occurrences"] = double(occurrences);
}
BENCHMARK(BM_ExpandOldSeries)->ArgName("hourly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
