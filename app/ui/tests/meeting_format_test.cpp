/*
 * Pins down the texts shown for meeting times: countdowns, durations, plurals, day titles and time
 * ranges. The current time, locale and time zone are passed in as fixed values, so the results do
 * not depend on the machine's clock or settings. Most tests run a table of cases placed on both
 * sides of a rounding or calendar boundary.
 */
#include "app/ui/meeting_format.h"

#include <gtest/gtest.h>

namespace {

const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);
const QTimeZone berlin("Europe/Berlin");

// 2024-03-14 10:00 in Berlin (a Thursday, UTC+1).
constexpr double thursdayMorning = 1710406800;
constexpr double minute = 60, hour = 3600, day = 86400;

// Only the times are set; the other fields keep their defaults.
Meeting meeting(double start, double end) {
    Meeting m;
    m.start = start;
    m.end = end;
    return m;
}

TEST(MeetingFormatTest, CountdownRoundsUpToWholeMinutesHoursAndDays) {
    struct Case {
        double ahead;
        const char* text;
    };
    // Minutes round up but days round down: 61 s gives 2 min, and 59 min 1 s becomes a full hour,
    // while 47 h 59 min is still 1 day. Less than one second ahead already counts as starting. The
    // last case is the largest signed 64-bit count of seconds divided by 86400, so a huge distance
    // must be capped before it becomes an integer.
    const Case cases[] = {
        {-3600, "Starting now"},
        {0, "Starting now"},
        {0.9, "Starting now"},
        {1, "In 1 min"},
        {30, "In 1 min"},
        {60, "In 1 min"},
        {61, "In 2 min"},
        {59 * minute, "In 59 min"},
        {59 * minute + 1, "In 1 hr"},
        {hour, "In 1 hr"},
        {90 * minute, "In 1 hr 30 min"},
        {23 * hour + 59 * minute, "In 23 hr 59 min"},
        {23 * hour + 59 * minute + 1, "In 1 day"},
        {47 * hour + 59 * minute, "In 1 day"},
        {48 * hour, "In 2 days"},
        {10 * day, "In 10 days"},
        {1e300, "In 106751991167300 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ahead);
        EXPECT_EQ(MeetingFormat::countdown(thursdayMorning + c.ahead, thursdayMorning), c.text);
    }
}

TEST(MeetingFormatTest, DurationInWholeMinutes) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Unlike the countdown, a duration rounds down, so 59.9 s is 0 min. An end before the start
    // also gives 0, and hours are not turned into days.
    const Case cases[] = {
        {-600, "0 min"},
        {59.9, "0 min"},
        {30 * minute, "30 min"},
        {60 * minute, "1 hr"},
        {90 * minute, "1 hr 30 min"},
        {150 * minute, "2 hr 30 min"},
        {25 * hour, "25 hr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(MeetingFormat::duration(meeting(thursdayMorning, thursdayMorning + c.seconds)),
                  c.text);
    }
}

TEST(MeetingFormatTest, PluralAppendsAnSExceptForOne) {
    EXPECT_EQ(MeetingFormat::plural(1, "event"), "1 event");
    EXPECT_EQ(MeetingFormat::plural(0, "event"), "0 events");
    EXPECT_EQ(MeetingFormat::plural(2, "event"), "2 events");
    // Only exactly 1 is singular, so -1 takes the plural as well.
    EXPECT_EQ(MeetingFormat::plural(-1, "event"), "-1 events");
    EXPECT_EQ(MeetingFormat::plural(12000, "meeting"), "12000 meetings");
}

TEST(MeetingFormatTest, DayTitleNamesNearDaysAndOtherwiseTheWeekdayAlone) {
    struct Case {
        double date;
        const QLocale& locale;
        const char* text;
    };
    // Now is 10:00, so 13 h 59 min later is 23:59 today and 14 h later is midnight, which is
    // tomorrow. Going back 10 h and 1 s reaches 23:59:59 yesterday. Nine days ahead still shows
    // the bare weekday, without a date.
    const Case cases[] = {
        {thursdayMorning, us, "Today"},
        // Calendar days, not 24-hour spans: late tonight is still today, early tomorrow is not.
        {thursdayMorning + 13 * hour + 59 * minute, us, "Today"},
        {thursdayMorning + 14 * hour, us, "Tomorrow"},
        {thursdayMorning - 10 * hour - 1, us, "Yesterday"},
        {thursdayMorning - 2 * day, us, "Tuesday"},
        {thursdayMorning + 2 * day, us, "Saturday"},
        {thursdayMorning + 9 * day, us, "Saturday"},
        {thursdayMorning + 2 * day, german, "Samstag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MeetingFormat::dayTitle(c.date, thursdayMorning, c.locale, berlin), c.text);
    }
}

TEST(MeetingFormatTest, TimeRangeUsesTheLocaleShortTimeOfDay) {
    const Meeting standup = meeting(thursdayMorning - hour, thursdayMorning - 30 * minute);
    const QString usRange = MeetingFormat::timeRange(standup, us, berlin);
    // Newer locale data puts a narrow no-break space before AM/PM; either is the short style.
    EXPECT_EQ(usRange.normalized(QString::NormalizationForm_KC).replace(QChar(0x202F), ' '),
              QString("9:00 AM \u2013 9:30 AM"));
    EXPECT_EQ(MeetingFormat::timeRange(standup, german, berlin), QString("09:00 \u2013 09:30"));
    // 09:00 in Berlin is 08:00 UTC. New York was already on summer time that day, at UTC-4, so the
    // clock shows 04:00, five hours behind rather than the usual six.
    EXPECT_EQ(MeetingFormat::timeRange(standup, german, QTimeZone("America/New_York")),
              QString("04:00 \u2013 04:30"));
}

} // namespace
