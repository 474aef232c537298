/*
 * Checks how one iCalendar document turns into meetings around a fixed moment, so that expected
 * starts can be written down as absolute UTC values. Document text is mostly put together from
 * content lines by `event` and `calendar`, or read from a fixture, and goes through `expand`,
 * which collects what the expander yields and records a `RowError` as a flag. The assertions then
 * compare start times, ends and identities with values from `utc`. The tests share no data apart
 * from constants, but one of them changes the process-wide `TZ` variable and has to put it back
 * before it goes on.
 */
#include "agendafetch/failure.h"
#include "agendafetch/ics_expander.h"
#include "agendafetch/tests/archive_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace agendafetch {
namespace {

using testing::dict;
using testing::text;

// 2024-03-20 12:00:00 UTC, a Wednesday. The window reaches 2024-04-03 12:00 UTC; Europe/Berlin
// moves to summer time on 2024-03-31 and Asia/Jerusalem on 2024-03-29.
constexpr double kNow = 1710936000;

// Uses `timegm`, which reads the fields as UTC and ignores `TZ`, so expected values stay the same
// even where a test changes the process zone. `tm` counts years from 1900 and months from zero:
// 2024-03-21 goes in as year 124, month 2, day 21.
double utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return static_cast<double>(timegm(&fields));
}

// Ends each line with CRLF, as iCalendar requires, so callers pass bare content lines without a
// terminator. Nothing is folded or escaped, which lets tests place malformed or overlong lines in
// the text as they are.
std::string event(std::initializer_list<std::string> lines) {
    std::string text = "BEGIN:VEVENT\r\n";
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text + "END:VEVENT\r\n";
}

// Components are appended unchanged, so each must already end in CRLF, as the results of `event`
// and the VTIMEZONE literals do. A missing terminator would merge the next BEGIN into the previous
// line.
std::string calendar(std::initializer_list<std::string> components) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hourward tests//EN\r\n";
    for (const std::string& component : components) {
        text += component;
    }
    return text + "END:VCALENDAR\r\n";
}

// Holds both results at once, because a failing document can still have yielded meetings: `failed`
// being true does not imply that `meetings` is empty.
struct Outcome {
    std::vector<Meeting> meetings;
    bool failed = false;

    // Keeps the order in which the meetings were yielded, so comparing this list with an expected
    // one checks the order and the number of meetings as well as their times.
    [[nodiscard]] std::vector<double> starts() const {
        std::vector<double> result;
        for (const Meeting& meeting : meetings) {
            result.push_back(meeting.start);
        }
        return result;
    }
};

// Only `RowError` counts as a failed item. An exception of another type leaves this function and
// fails the running test, so the wrong kind of error cannot pass as an expected failure.
Outcome expand(const std::string& raw,
               const Value& calendarRecord = dict({{"title", text("Work")}}), double now = kNow) {
    Outcome outcome;
    try {
        // The callback stores into `outcome`, which lives outside the try block. Meetings yielded
        // before a throw therefore survive it, and the tests on partial results depend on that.
        expand_ics(raw, calendarRecord, now,
                   [&](Meeting meeting) { outcome.meetings.push_back(std::move(meeting)); });
    } catch (const RowError&) {
        outcome.failed = true;
    }
    return outcome;
}

// A weekly Monday meeting at 09:00 in Berlin since the start of the year: in the window on
// 2024-03-25 (still winter time, 08:00 UTC) and 2024-04-01 (summer time, 07:00 UTC).
const std::string kWeeklyBerlin = "DTSTART;TZID=Europe/Berlin:20240101T090000";
// Gives the series a length of 30 minutes, which occurrences without an end of their own take
// over.
const std::string kWeeklyBerlinEnd = "DTEND;TZID=Europe/Berlin:20240101T093000";

TEST(ExpandIcs, BuildsTheMeetingRecordOfASingleEvent) {
    const Outcome outcome = expand(
        calendar({event({"UID:single-1", "SUMMARY:Design review", "DTSTART:20240321T150000Z",
                         "DTEND:20240321T160000Z", "DESCRIPTION:Join https://zoom.us/j/42 today",
                         "LOCATION:Room 4"})}));
    ASSERT_FALSE(outcome.failed);
    ASSERT_EQ(outcome.meetings.size(), 1U);
    const Meeting& meeting = outcome.meetings[0];
    // The identity combines the UID with the start of the occurrence, so instances of a series
    // that share a UID still get different ids.
    EXPECT_EQ(meeting.id, identity("single-1", utc(2024, 3, 21, 15)));
    EXPECT_EQ(meeting.title, "Design review");
    EXPECT_EQ(meeting.start, utc(2024, 3, 21, 15));
    EXPECT_EQ(meeting.end, utc(2024, 3, 21, 16));
    EXPECT_EQ(meeting.calendar, "Work");
    EXPECT_EQ(meeting.joinURL, "https://zoom.us/j/42");
    EXPECT_EQ(meeting.source, "fantastical");
    EXPECT_FALSE(meeting.cancelled);
    EXPECT_FALSE(meeting.allDay);
}

// The rule has to step in Berlin wall-clock time. Stepping by 7 × 24 hours in UTC would put the
// second meeting at 08:00 UTC on 1 April, an hour late, because 09:00 in summer time is 07:00 UTC.
// The neighbouring Mondays, 18 March and 8 April, lie outside the window.
TEST(ExpandIcs, ExpandsWeeklyRulesInTheEventsZoneAcrossDaylightSaving) {
    const Outcome outcome = expand(calendar({event({"UID:weekly", "SUMMARY:Planning", kWeeklyBerlin,
                                                    kWeeklyBerlinEnd, "RRULE:FREQ=WEEKLY"})}));
    ASSERT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.starts(), (std::vector<double>{utc(2024, 3, 25, 8), utc(2024, 4, 1, 7)}));
    EXPECT_EQ(outcome.meetings[1].end, utc(2024, 4, 1, 7, 30));
    EXPECT_EQ(outcome.meetings[1].id, identity("weekly", utc(2024, 4, 1, 7)));
}

TEST(ExpandIcs, ZonesDefinedInTheDocumentFollowTheirRulesSinceLongAgo) {
    // As Exchange writes zones: Windows names, rules starting in 1601.
    const std::string zone =
        "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\n"
        "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
        "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
        "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    const std::string ics = calendar(
        {zone, event({"UID:exchange", "DTSTART;TZID=W. Europe Standard Time:20240101T090000",
                      "DTEND;TZID=W. Europe Standard Time:20240101T093000", "RRULE:FREQ=WEEKLY"})});
    // Expands the same text twice, since the second pass must resolve the zone to the same result
    // as the first.
    for (int run = 0; run < 2; ++run) {
        const Outcome outcome = expand(ics);
        ASSERT_FALSE(outcome.failed);
        // These are the times a Berlin zone gives: the DAYLIGHT rule picks the last Sunday of
        // March, the 31st, between the two meetings. The rule must therefore be followed from 1601
        // up to 2024.
        EXPECT_EQ(outcome.starts(), (std::vector<double>{utc(2024, 3, 25, 8), utc(2024, 4, 1, 7)}));
    }
}

// The exclusion names the occurrence by its local time and removes 25 March. In the RDATE list,
// 14:00 without a suffix is read in Berlin and becomes 13:00 UTC, while the value ending in Z
// stays 10:00 UTC despite the TZID parameter. The date-only addition for 28 March yields no
// meeting.
TEST(ExpandIcs, AppliesExcludedAndAddedDates) {
    const Outcome outcome =
        expand(calendar({event({"UID:weekly", kWeeklyBerlin, kWeeklyBerlinEnd, "RRULE:FREQ=WEEKLY",
                                "EXDATE;TZID=Europe/Berlin:20240325T090000",
                                "RDATE;TZID=Europe/Berlin:20240327T140000,20240402T100000Z",
                                "RDATE;VALUE=DATE:20240328"})}));
    ASSERT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.starts(),
              (std::vector<double>{utc(2024, 3, 27, 13), utc(2024, 4, 1, 7), utc(2024, 4, 2, 10)}));
    // An added date has no end of its own and takes the series length: 13:00 plus 30 minutes.
    EXPECT_EQ(outcome.meetings[0].end, utc(2024, 3, 27, 13, 30));
}

TEST(ExpandIcs, CountAndUntilEndARule) {
    // COUNT runs from the first occurrence, not from the window. The four are 19, 20, 21 and 22
    // March, and the 19th uses up one although it is too early to be reported, so three remain.
    const Outcome counted = expand(calendar({event(
        {"UID:daily", "DTSTART:20240319T140000Z", "DURATION:PT1H", "RRULE:FREQ=DAILY;COUNT=4"})}));
    EXPECT_EQ(counted.starts(), (std::vector<double>{utc(2024, 3, 20, 14), utc(2024, 3, 21, 14),
                                                     utc(2024, 3, 22, 14)}));
    EXPECT_EQ(counted.meetings[0].end, utc(2024, 3, 20, 15));

    const Outcome until =
        expand(calendar({event({"UID:daily", "DTSTART:20240319T140000Z", "DURATION:PT1H",
                                "RRULE:FREQ=DAILY;UNTIL=20240321T140000Z"})}));
    // UNTIL is inclusive: the occurrence at exactly 14:00 on 21 March is kept.
    EXPECT_EQ(until.starts(), (std::vector<double>{utc(2024, 3, 20, 14), utc(2024, 3, 21, 14)}));
}

TEST(ExpandIcs, ModifiedInstancesReplaceTheOccurrenceTheyModify) {
    const std::string master = event(
        {"UID:series", "SUMMARY:Weekly", kWeeklyBerlin, kWeeklyBerlinEnd, "RRULE:FREQ=WEEKLY"});
    // The override is tied to its occurrence by RECURRENCE-ID, so 25 March disappears and the new
    // time, 11:00 in Berlin or 10:00 UTC, takes its place.
    const Outcome moved =
        expand(calendar({master, event({"UID:series", "SUMMARY:Weekly (moved)",
                                        "RECURRENCE-ID;TZID=Europe/Berlin:20240325T090000",
                                        "DTSTART;TZID=Europe/Berlin:20240326T110000",
                                        "DTEND;TZID=Europe/Berlin:20240326T120000"})}));
    ASSERT_FALSE(moved.failed);
    ASSERT_EQ(moved.starts(), (std::vector<double>{utc(2024, 3, 26, 10), utc(2024, 4, 1, 7)}));
    EXPECT_EQ(moved.meetings[0].title, "Weekly (moved)");
    // The id follows the new start, not the start that the instance had under the rule.
    EXPECT_EQ(moved.meetings[0].id, identity("series", utc(2024, 3, 26, 10)));

    // An instance from before the window moved into it counts where it now lies; one moved out
    // of the window takes its occurrence with it.
    const Outcome across =
        expand(calendar({master,
                         event({"UID:series", "RECURRENCE-ID;TZID=Europe/Berlin:20240318T090000",
                                "DTSTART;TZID=Europe/Berlin:20240322T090000",
                                "DTEND;TZID=Europe/Berlin:20240322T100000"}),
                         event({"UID:series", "RECURRENCE-ID:20240401T070000Z",
                                "DTSTART;TZID=Europe/Berlin:20240410T090000",
                                "DTEND;TZID=Europe/Berlin:20240410T100000"})}));
    // The first override replaces 18 March, before the window, and counts at its new place on 22
    // March. The second names its occurrence in UTC; 07:00Z is 09:00 Berlin summer time on 1
    // April, so references must be matched as instants and not as text. Its new date, 10 April, is
    // past the window's end.
    EXPECT_EQ(across.starts(), (std::vector<double>{utc(2024, 3, 22, 8), utc(2024, 3, 25, 8)}));

    // A cancelled override removes its occurrence and yields nothing. Its own DTSTART, in January,
    // plays no part; the RECURRENCE-ID decides which date goes.
    const Outcome cancelled =
        expand(calendar({master, event({"UID:series", "STATUS:CANCELLED",
                                        "RECURRENCE-ID;TZID=Europe/Berlin:20240325T090000",
                                        kWeeklyBerlin, kWeeklyBerlinEnd})}));
    EXPECT_EQ(cancelled.starts(), (std::vector<double>{utc(2024, 4, 1, 7)}));
}

// The status of the master does not carry over to its overrides: 25 March comes from the cancelled
// rule and goes, while 1 April has its own confirmed component and stays. The lower-case status
// shows that the value is compared without regard to case.
TEST(ExpandIcs, ACancelledSeriesKeepsOnlyItsConfirmedInstances) {
    const Outcome outcome = expand(calendar(
        {event({"UID:s", "STATUS:cancelled", kWeeklyBerlin, kWeeklyBerlinEnd, "RRULE:FREQ=WEEKLY"}),
         event({"UID:s", "STATUS:CONFIRMED", "RECURRENCE-ID;TZID=Europe/Berlin:20240401T090000",
                "DTSTART;TZID=Europe/Berlin:20240401T090000",
                "DTEND;TZID=Europe/Berlin:20240401T093000"})}));
    EXPECT_EQ(outcome.starts(), (std::vector<double>{utc(2024, 4, 1, 7)}));
}

TEST(ExpandIcs, FloatingTimesAreJerusalemWallClockWhateverTheProcessZone) {
    const char* previous = std::getenv("TZ");
    // Copied before `setenv`, because changing the variable may invalidate the pointer that
    // `getenv` returned.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("TZ", "America/Los_Angeles", 1);
    // The C library keeps the zone it last read, so `tzset` is needed after each change for the
    // new value to take effect.
    tzset();
    const Outcome outcome =
        expand(calendar({event({"UID:floating", "DTSTART:20240321T090000", "DTEND:20240321T100000",
                                "RRULE:FREQ=WEEKLY;COUNT=2"})}));
    // An unset variable is removed again instead of being set to an empty string, which is a
    // different setting. The restore comes before the assertions, so the rest of the process runs
    // in its own zone.
    if (previous != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    // Jerusalem is UTC+2 until 2024-03-29 and UTC+3 after.
    EXPECT_EQ(outcome.starts(), (std::vector<double>{utc(2024, 3, 21, 7), utc(2024, 3, 28, 7)}));
    EXPECT_EQ(outcome.meetings[0].end, utc(2024, 3, 21, 8));

    // Covers the other side of the clock change: 09:00 at UTC+3 is 06:00 UTC.
    const Outcome summer =
        expand(calendar({event({"UID:f2", "DTSTART:20240401T090000", "DURATION:PT1H"})}));
    EXPECT_EQ(summer.starts(), (std::vector<double>{utc(2024, 4, 1, 6)}));
}

TEST(ExpandIcs, ResolvesZonesForEndsAndUnknownIdentifiers) {
    // An end without a zone takes the start's zone; an end in another zone is converted.
    const Outcome zonedEnd = expand(calendar(
        {event({"UID:a", "DTSTART;TZID=America/New_York:20240321T090000", "DTEND:20240321T100000"}),
         event({"UID:b", "DTSTART;TZID=America/New_York:20240322T090000",
                "DTEND;TZID=Europe/London:20240322T150000"})}));
    ASSERT_EQ(zonedEnd.meetings.size(), 2U);
    // New York has been on summer time since 10 March, so 09:00 is 13:00 UTC. London is still on
    // UTC, which makes the 15:00 end of the second event 15:00 UTC.
    EXPECT_EQ(zonedEnd.meetings[0].start, utc(2024, 3, 21, 13));
    EXPECT_EQ(zonedEnd.meetings[0].end, utc(2024, 3, 21, 14));
    EXPECT_EQ(zonedEnd.meetings[1].end, utc(2024, 3, 22, 15));

    // A zone the database does not know comes from the document; one known to neither floats.
    const std::string customZone =
        "BEGIN:VTIMEZONE\r\nTZID:Office Time\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
        "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    const Outcome custom = expand(calendar(
        {customZone, event({"UID:c", "DTSTART;TZID=Office Time:20240321T103000", "DURATION:PT30M"}),
         event({"UID:d", "DTSTART;TZID=Nowhere/Special:20240321T090000", "DURATION:PT30M"}),
         event(
             {"UID:e", "DTSTART;TZID=../../../../etc/passwd:20240321T090000", "DURATION:PT30M"})}));
    // 10:30 at +05:30 is 05:00 UTC. The other two names match no zone, including the one shaped
    // like a path, so both events float and 09:00 becomes 07:00 UTC in Jerusalem.
    EXPECT_EQ(custom.starts(),
              (std::vector<double>{utc(2024, 3, 21, 5), utc(2024, 3, 21, 7), utc(2024, 3, 21, 7)}));
}

// Days in a duration move the calendar date and keep the time of day, while hours are elapsed
// time. From 30 March 10:00 (09:00 UTC) two days lead to 1 April 10:00 (08:00 UTC), which is 47
// hours.
TEST(ExpandIcs, DurationsCountDaysOnTheWallClock) {
    // Two days over the change to summer time: 48 hours less one.
    const Outcome outcome = expand(
        calendar({event({"UID:d", "DTSTART;TZID=Europe/Berlin:20240330T100000", "DURATION:P2D"}),
                  event({"UID:e", "DTSTART:20240321T100000Z", "DURATION:PT1H30M"})}));
    ASSERT_EQ(outcome.meetings.size(), 2U);
    EXPECT_EQ(outcome.meetings[0].end - outcome.meetings[0].start, 47 * 3600.0);
    EXPECT_EQ(outcome.meetings[1].end - outcome.meetings[1].start, 5400.0);
}

// A missing end only drops the event, unlike an end that equals the start, which fails the whole
// item. Keeping the two apart matters, because a failure would also lose the events that follow.
TEST(ExpandIcs, DropsAllDayEndlessAndOutOfWindowOccurrencesWithoutFailing) {
    const Outcome outcome = expand(
        calendar({event({"UID:allday", "DTSTART;VALUE=DATE:20240321", "DTEND;VALUE=DATE:20240322"}),
                  event({"UID:allday-series", "DTSTART;VALUE=DATE:20240101", "RRULE:FREQ=DAILY"}),
                  event({"UID:endless", "DTSTART:20240321T100000Z"}),
                  event({"UID:past", "DTSTART:20240320T115759Z", "DURATION:PT1H"}),
                  event({"UID:edge-early", "DTSTART:20240320T115800Z", "DURATION:PT1H"}),
                  event({"UID:edge-late", "DTSTART:20240403T120000Z", "DURATION:PT1H"}),
                  event({"UID:late", "DTSTART:20240403T120001Z", "DURATION:PT1H"})}));
    EXPECT_FALSE(outcome.failed);
    // Both edges are inclusive: the window runs from 120 seconds before now to 14 days (1209600
    // seconds) after it. The events one second outside either edge are dropped, and only the start
    // counts, so the hour-long meeting begun at 11:57:59 goes although it is still running.
    EXPECT_EQ(outcome.starts(), (std::vector<double>{kNow - 120, kNow + 1209600}));
}

// Only the attendee matching the calendar's owner decides. The address, the mailto scheme and the
// PARTSTAT value are written in mixed case here, so all three must be compared case-insensitively.
TEST(ExpandIcs, DropsOccurrencesTheCalendarOwnerDeclined) {
    const std::string ics =
        calendar({event({"UID:declined", "DTSTART:20240321T100000Z", "DURATION:PT1H",
                         "ATTENDEE;PARTSTAT=ACCEPTED:mailto:someone@example.com",
                         "ATTENDEE;PARTSTAT=declined:MAILTO:Me@Example.com"}),
                  event({"UID:other-declined", "DTSTART:20240321T110000Z", "DURATION:PT1H",
                         "ATTENDEE;PARTSTAT=DECLINED:mailto:someone@example.com",
                         "ATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example.com"})});
    const Outcome withOwner =
        expand(ics, dict({{"title", text("Work")}, {"owner", text("ME@example.com")}}));
    EXPECT_EQ(withOwner.starts(), (std::vector<double>{utc(2024, 3, 21, 11)}));
    // An owner that is not text counts as no owner, so nobody's refusal applies and both meetings
    // remain.
    const Outcome withoutOwner =
        expand(ics, dict({{"title", text("Work")}, {"owner", Value(std::int64_t{5})}}));
    EXPECT_EQ(withoutOwner.meetings.size(), 2U);
}

TEST(ExpandIcs, TitlesLinksAndCalendarNames) {
    // Each round adds one two-byte UTF-8 character, giving 3000 bytes for 1500 characters, so
    // cutting by bytes and cutting by characters can be told apart from leaving the title whole.
    std::string longSummary;
    for (int i = 0; i < 1500; ++i) {
        longSummary += "\xc3\xa9";
    }
    const Outcome outcome = expand(
        calendar({event({"UID:a", "DTSTART:20240321T100000Z", "DURATION:PT1H"}),
                  event({"UID:b", "SUMMARY:", "DTSTART:20240321T110000Z", "DURATION:PT1H",
                         "URL:https://meet.google.com/abc-defg-hij",
                         "DESCRIPTION:Zoom https://zoom.us/j/1", "LOCATION:https://whereby.com/x"}),
                  event({"UID:c", "SUMMARY:" + longSummary, "DTSTART:20240321T120000Z",
                         "DURATION:PT1H", "URL:https://example.com/agenda",
                         "DESCRIPTION:Notes only", "LOCATION:https://whereby.com/room)."})}),
        dict({}));
    ASSERT_EQ(outcome.meetings.size(), 3U);
    // An absent SUMMARY gets the default title, while an empty one is kept as an empty title.
    EXPECT_EQ(outcome.meetings[0].title, "Meeting");
    EXPECT_FALSE(outcome.meetings[0].joinURL);
    EXPECT_EQ(outcome.meetings[0].calendar, "Fantastical");
    EXPECT_EQ(outcome.meetings[1].title, "");
    // The link in URL wins over those in the description and the location.
    EXPECT_EQ(outcome.meetings[1].joinURL, "https://meet.google.com/abc-defg-hij");
    // The expected 2000 bytes are exactly 1000 two-byte characters, so the cut does not split one.
    // An overlong title is shortened, whereas an overlong calendar name fails the item.
    EXPECT_EQ(outcome.meetings[2].title, std::string(longSummary, 0, 2000));
    // The URL property holds an ordinary page and the description no link, so the search goes on
    // to the location. The closing bracket and full stop are not part of the link.
    EXPECT_EQ(outcome.meetings[2].joinURL, "https://whereby.com/room");
}

// Meetings are yielded as they are found and not taken back on failure. A caller that needs all or
// nothing has to collect them itself.
TEST(ExpandIcs, AFailureEndsTheItemButKeepsWhatWasYielded) {
    const Outcome zeroLength =
        expand(calendar({event({"UID:good", "DTSTART:20240321T100000Z", "DURATION:PT1H"}),
                         event({"UID:zero", "DTSTART:20240322T100000Z", "DTEND:20240322T100000Z"}),
                         event({"UID:after", "DTSTART:20240323T100000Z", "DURATION:PT1H"})}));
    EXPECT_TRUE(zeroLength.failed);
    // The third event is valid but comes after the failing one, so it is never yielded.
    EXPECT_EQ(zeroLength.starts(), (std::vector<double>{utc(2024, 3, 21, 10)}));

    const Outcome recurringZero = expand(
        calendar({event({"UID:r", "DTSTART:20240319T100000Z", "DURATION:PT1H", "RRULE:FREQ=DAILY"}),
                  event({"UID:r", "RECURRENCE-ID:20240322T100000Z", "DTSTART:20240322T100000Z",
                         "DURATION:-PT1H"})}));
    EXPECT_TRUE(recurringZero.failed);
    // The occurrences of 19 and 20 March at 10:00 lie before the window, 21 March is yielded, and
    // the override on the 22nd ends before it starts. That stops the daily series there.
    EXPECT_EQ(recurringZero.starts(), (std::vector<double>{utc(2024, 3, 21, 10)}));

    const Outcome calendarTooLong =
        expand(calendar({event({"UID:a", "DTSTART:20240321T100000Z", "DURATION:PT1H"})}),
               dict({{"title", text(std::string(1001, 'c'))}}));
    EXPECT_TRUE(calendarTooLong.failed);
    // The calendar name is one character beyond 1000, and it fails the item before the otherwise
    // valid event is yielded.
    EXPECT_TRUE(calendarTooLong.meetings.empty());
}

TEST(ExpandIcs, MalformedDocumentsFailTheItem) {
    struct Case {
        const char* name;
        std::string raw;
    };
    // The string with the embedded NUL is built with an explicit length of 18, the 17 bytes of the
    // first line plus the NUL; without it the text would end at the NUL. The name of each case is
    // printed on failure, as the loop below shares its assertions.
    const Case cases[] = {
        {"no calendar", "BEGIN:VCALENDAR"},
        {"not compressed, not iCalendar", "hello, world"},
        {"empty", ""},
        {"a bare event", event({"UID:x", "DTSTART:20240321T100000Z", "DURATION:PT1H"})},
        {"missing uid", calendar({event({"DTSTART:20240321T100000Z", "DURATION:PT1H"})})},
        {"missing start", calendar({event({"UID:x", "DURATION:PT1H"})})},
        {"unreadable start", calendar({event({"UID:x", "DTSTART:tomorrow", "DURATION:PT1H"})})},
        {"unreadable rule", calendar({event({"UID:x", "DTSTART:20240321T100000Z", "DURATION:PT1H",
                                             "RRULE:FREQ=SOMETIMES"})})},
        {"unreadable exclusion",
         calendar({event({"UID:x", "DTSTART:20240321T100000Z", "DURATION:PT1H", "RRULE:FREQ=DAILY",
                          "EXDATE:soon"})})},
        {"embedded NUL", std::string("BEGIN:VCALENDAR\r\n\0", 18) + "END:VCALENDAR\r\n"},
        {"title not UTF-8", calendar({event({"UID:x", "SUMMARY:caf\xe9", "DTSTART:20240321T100000Z",
                                             "DURATION:PT1H"})})},
    };
    std::string nested = "BEGIN:VCALENDAR\r\n";
    for (int i = 0; i < 100; ++i) {
        // Every other BEGIN is folded in the middle of the word and carries a parameter. A depth
        // check that looked for "BEGIN:" in the raw text would see only 50 of the 100 levels, so
        // it has to work on unfolded lines.
        nested += i % 2 == 0 ? "BEGIN:X-PART\r\n" : "BEG\r\n IN;X-P=1:X-PART\r\n";
    }
    for (int i = 0; i < 100; ++i) {
        nested += "END:X-PART\r\n";
    }
    nested += "END:VCALENDAR\r\n";
    for (const Case& c : cases) {
        const Outcome outcome = expand(c.raw);
        EXPECT_TRUE(outcome.failed) << c.name;
        EXPECT_TRUE(outcome.meetings.empty()) << c.name;
    }
    EXPECT_TRUE(expand(nested).failed);
}

TEST(ExpandIcs, RulesThatNeverEndOrNeverMatchFinish) {
    // Never matching: February 30th, daily and yearly, from long ago.
    const Outcome neverDaily =
        expand(calendar({event({"UID:x", "DTSTART:19800101T100000Z", "DURATION:PT1H",
                                "RRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30"})}));
    EXPECT_FALSE(neverDaily.failed);
    EXPECT_TRUE(neverDaily.meetings.empty());
    // A yearly rule has few candidates to step through, so here the search must end without ever
    // finding a match.
    const Outcome neverYearly =
        expand(calendar({event({"UID:x", "DTSTART:20240101T100000Z", "DURATION:PT1H",
                                "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=31"})}));
    EXPECT_TRUE(neverYearly.meetings.empty());

    // Every second since 1990, and every second from just before the window: both more work than
    // any calendar needs, so the item is given up.
    EXPECT_TRUE(expand(calendar({event({"UID:x", "DTSTART:19900101T000000Z", "DURATION:PT1S",
                                        "RRULE:FREQ=SECONDLY"})}))
                    .failed);
    // BYMONTH lets every second in March match, so from the window's start to the end of the month
    // there would be 993720 occurrences. Starting near the window does not help; the number of
    // results itself has to be limited.
    EXPECT_TRUE(expand(calendar({event({"UID:x", "DTSTART:20240320T115000Z", "DURATION:PT1S",
                                        "RRULE:FREQ=SECONDLY;BYMONTH=3"})}))
                    .failed);
    // Never matching at a fine grain: the window bounds the work.
    const Outcome neverMinutely =
        expand(calendar({event({"UID:x", "DTSTART:20240320T000000Z", "DURATION:PT1M",
                                "RRULE:FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30"})}));
    EXPECT_FALSE(neverMinutely.failed);
    EXPECT_TRUE(neverMinutely.meetings.empty());
    // A weekly rule from long ago still expands into the window.
    const Outcome ancient = expand(calendar(
        {event({"UID:x", "DTSTART:19000101T100000Z", "DURATION:PT1H", "RRULE:FREQ=WEEKLY"})}));
    EXPECT_FALSE(ancient.failed);
    // 1 January 1900 was a Monday, so the rule gives 25 March and 1 April, after roughly 6,500
    // weeks.
    EXPECT_EQ(ancient.meetings.size(), 2U);
}

// An interval above one makes the phase matter. For the three-week rule from 17 March 2021, 157
// weeks separate that week from the one of 18 March 2024; 157 leaves 1 when divided by 3, so the
// next active week starts on 1 April. A shortcut that began counting at the window would pick the
// wrong weeks.
TEST(ExpandIcs, RulesWithoutACountGiveTheSameOccurrencesAsCountedOnes) {
    // A COUNT makes the expander step from the first occurrence; without one it may start right
    // before the window. Both must agree.
    const char* rules[] = {"FREQ=WEEKLY;INTERVAL=3;BYDAY=MO,WE,FR",
                           "FREQ=DAILY;INTERVAL=5;BYHOUR=9,15",
                           "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
                           "FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=21,28",
                           "FREQ=YEARLY;BYMONTH=3,4;BYDAY=-1SU",
                           "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;WKST=SU"};
    const char* starts[] = {"DTSTART;TZID=Europe/Berlin:20210317T093000",
                            "DTSTART;TZID=America/New_York:20190102T170000",
                            "DTSTART:20220506T230000"};
    for (const char* rule : rules) {
        for (const char* start : starts) {
            const Outcome open = expand(
                calendar({event({"UID:r", start, "DURATION:PT1H", std::string("RRULE:") + rule})}));
            // 20000 is far more than any of these rules produces between its start and the window,
            // so the count selects the slower path without cutting anything off.
            const Outcome counted =
                expand(calendar({event({"UID:r", start, "DURATION:PT1H",
                                        std::string("RRULE:") + rule + ";COUNT=20000"})}));
            EXPECT_FALSE(open.failed);
            // Without this check, two empty lists would compare equal and prove nothing.
            EXPECT_FALSE(open.meetings.empty()) << rule << " " << start;
            EXPECT_EQ(open.starts(), counted.starts()) << rule << " " << start;
        }
    }
}

// The event has no rule of its own; the observance inside the zone repeats every second from 1970.
// Such a zone must fail the item and not fall back to floating time, which would give a plausible
// but wrong start.
TEST(ExpandIcs, ZoneDefinitionsWithUnboundedRulesFailTheItem) {
    const std::string zone =
        "BEGIN:VTIMEZONE\r\nTZID:Busy\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
        "RRULE:FREQ=SECONDLY\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:"
        "VTIMEZONE\r\n";
    EXPECT_TRUE(expand(calendar({zone, event({"UID:x", "DTSTART;TZID=Busy:20240321T100000",
                                              "DURATION:PT1H"})}))
                    .failed);
}

// Wraps text as an LZFSE stream without compression: block magic, length as four little-endian
// bytes, the plain bytes, then the end-of-stream magic. A text of 300 bytes gets the length bytes
// 2C 01 00 00.
std::string stored_block(const std::string& plain) {
    std::string stream = "bvx-";
    for (int shift = 0; shift < 32; shift += 8) {
        stream += static_cast<char>((plain.size() >> shift) & 0xFF);
    }
    return stream + plain + "bvx$";
}

// Opened in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string and no error, which is why the caller checks for that first.
std::string fixture(const std::string& name) {
    std::ifstream file(std::string(AGENDAFETCH_LZFSE_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ExpandIcs, CompressedDataExpandsLikeItsText) {
    const std::string ics =
        calendar({event({"UID:z", "DTSTART:20240321T100000Z", "DURATION:PT1H"})});
    const Outcome stored = expand(stored_block(ics));
    EXPECT_FALSE(stored.failed);
    EXPECT_EQ(stored.meetings.size(), 1U);

    // An encoder-made stream of a monthly first-Wednesday meeting at 08:30 in Berlin.
    const std::string compressed = fixture("ical-2k.lzfse");
    ASSERT_FALSE(compressed.empty());
    const Outcome fromStream = expand(compressed);
    const Outcome fromText = expand(fixture("ical-2k.txt"));
    ASSERT_FALSE(fromStream.failed);
    ASSERT_EQ(fromStream.meetings.size(), 1U);
    // Compares whole meetings, so every compared field must come out of the stream as it does from
    // the text.
    EXPECT_EQ(fromStream.meetings, fromText.meetings);
    // 08:30 in Berlin summer time is 06:30 UTC on 3 April, a few hours before the window closes.
    // The first Wednesday of March, the 6th, is too early.
    EXPECT_EQ(fromStream.meetings[0].start, utc(2024, 4, 3, 6, 30));
    EXPECT_EQ(fromStream.meetings[0].title, "Interview debrief \xe2\x80\x94 Identity team");
    EXPECT_EQ(fromStream.meetings[0].joinURL,
              "https://us02web.zoom.us/j/89765202201?pwd=UtQsY3cH00ntQ9epTMTzv4voP8omV4XU");

    EXPECT_TRUE(expand(fixture("bad-magic-eos.lzfse")).failed);
}

} // namespace
} // namespace agendafetch
