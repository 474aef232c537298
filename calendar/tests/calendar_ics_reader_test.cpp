/*
 * Checks how iCalendar text becomes a list of occurrences within a fixed window around `kNow`,
 * Monday 10 March 2025 at 12:00 UTC. Each test writes its events as raw lines, wraps them with the
 * support helpers and passes them through `read`, then compares starts, flags or uids with offsets
 * from `kNow`. Results are compared by position, so their order is tested as well. The later tests
 * feed in damaged or hostile files and expect the healthy events beside them to survive.
 */
#include "calendar/calendar_ics_reader.h"

#include "calendar_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace CalendarTesting;

// The window runs from 11:58 UTC on 10 March to 12:00 UTC on 24 March. The expected counts below
// depend on both ends.
constexpr double kFrom = kNow - 120;
constexpr double kTo = kNow + 14 * kDay;

QList<CalendarOccurrence> read(const QList<QByteArray>& files, const QStringList& addresses = {}) {
    QList<CalendarIcsReader::File> list;
    // The size is taken before the append, so names count from zero: "file-0", "file-1". They show
    // up as the uid of events that have none.
    for (const QByteArray& text : files)
        list.append({text, QStringLiteral("file-%1").arg(list.size())});
    return CalendarIcsReader::occurrences(list, kFrom, kTo, addresses);
}

// Keeps the reader's order, so comparing the result with a list also catches missing, extra or
// reordered occurrences. Exact comparison of doubles works because the times are whole seconds.
QList<double> startsOf(const QList<CalendarOccurrence>& occurrences) {
    QList<double> starts;
    for (const CalendarOccurrence& occurrence : occurrences)
        starts.append(occurrence.start);
    return starts;
}

TEST(CalendarIcsReader, ReadsATimedEventWithAllItsFields) {
    // In the file the title holds a backslash before its comma and the notes hold a backslash and
    // an n. Both must come out unescaped, as a plain comma and a real line break.
    const auto occurrences =
        read({calendar(event("UID:standup-1\r\n"
                             "DTSTART:20250310T130000Z\r\n"
                             "DTEND:20250310T134500Z\r\n"
                             "SUMMARY:Standup\\, daily\r\n"
                             "URL:https://example.org/agenda\r\n"
                             "LOCATION:Room 4\r\n"
                             "DESCRIPTION:Join: https://zoom.us/j/1\\nBring notes\r\n"))});
    ASSERT_EQ(occurrences.size(), 1);
    // Fields not set here keep their defaults, so the comparison also fails if the reader sets
    // something the event does not say.
    CalendarOccurrence expected;
    expected.uid = QStringLiteral("standup-1");
    expected.start = kNow + kHour;
    expected.end = kNow + kHour + 45 * 60;
    expected.title = QStringLiteral("Standup, daily");
    expected.url = QStringLiteral("https://example.org/agenda");
    expected.location = QStringLiteral("Room 4");
    expected.notes = QStringLiteral("Join: https://zoom.us/j/1\nBring notes");
    EXPECT_EQ(occurrences[0], expected);
}

// `name` becomes part of the test's name, so it must be unique within the suite and use only
// letters, digits and underscores.
struct ZoneCase {
    const char* name;
    QByteArray lines;
};

// GoogleTest finds this by argument type and prints the short name for a failing case instead of
// the bytes of the struct.
void PrintTo(const ZoneCase& zone, std::ostream* out) {
    *out << zone.name;
}

class CalendarIcsZones : public testing::TestWithParam<ZoneCase> {};

// Every form of writing 13:00 UTC on the test day reads as the same instant.
TEST_P(CalendarIcsZones, ReadTheSameInstant) {
    // Every case's file carries this definition, though only one case refers to it. In that case
    // 16:00 at three hours ahead of UTC is 13:00 UTC.
    const QByteArray zones = "BEGIN:VTIMEZONE\r\nTZID:Custom/Plus3\r\nBEGIN:STANDARD\r\n"
                             "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\n"
                             "END:STANDARD\r\nEND:VTIMEZONE\r\n";
    // The length is given as a duration, so the start is the only time that depends on the zone.
    // The end must then be 14:00 UTC in each case.
    const auto occurrences =
        read({calendar(zones + event("UID:z\r\n" + GetParam().lines + "DURATION:PT1H\r\n"))});
    ASSERT_EQ(occurrences.size(), 1);
    EXPECT_EQ(occurrences[0].start, kNow + kHour);
    EXPECT_EQ(occurrences[0].end, kNow + 2 * kHour);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CalendarIcsZones,
    testing::Values(
        ZoneCase{"Utc", "DTSTART:20250310T130000Z\r\n"},
        ZoneCase{"ZoneDefinedInTheFile", "DTSTART;TZID=Custom/Plus3:20250310T160000\r\n"},
        ZoneCase{"SystemZone", "DTSTART;TZID=Europe/Berlin:20250310T140000\r\n"},
        ZoneCase{"LibicalZoneName", "DTSTART;TZID=/freeassociation.sourceforge.net/Europe/Berlin:"
                                    "20250310T140000\r\n"},
        ZoneCase{"WindowsZoneName", "DTSTART;TZID=W. Europe Standard Time:20250310T140000\r\n"},
        // The tests run with TZ=America/New_York, four hours behind UTC that day.
        ZoneCase{"FloatingIsLocalTime", "DTSTART:20250310T090000\r\n"}),
    [](const testing::TestParamInfo<ZoneCase>& paramInfo) {
        // Names each test after its case instead of its index, so a failure shows which form was
        // misread.
        return std::string(paramInfo.param.name);
    });

TEST(CalendarIcsReader, ACountedSeriesEndsAtItsCount) {
    // The four occurrences fall on 9 to 12 March. The one on the 9th is over before the window but
    // still uses up one of the count, which leaves three; counting only from the window on would
    // wrongly add the 13th.
    const auto occurrences = read({calendar(event("UID:s\r\nDTSTART:20250309T130000Z\r\n"
                                                  "DTEND:20250309T140000Z\r\n"
                                                  "RRULE:FREQ=DAILY;COUNT=4\r\n"))});
    EXPECT_EQ(startsOf(occurrences),
              (QList<double>{kNow + kHour, kNow + kDay + kHour, kNow + 2 * kDay + kHour}));
}

TEST(CalendarIcsReader, AnEndlessSeriesStopsAtTheWindow) {
    const auto occurrences = read({calendar(
        event("UID:s\r\nDTSTART:20250310T130000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY\r\n"))});
    // One a day at 13:00 from 10 to 23 March makes 14. The occurrence on the 24th would start an
    // hour after the window closes.
    ASSERT_EQ(occurrences.size(), 14);
    EXPECT_EQ(occurrences.first().start, kNow + kHour);
    EXPECT_EQ(occurrences.last().start, kNow + 13 * kDay + kHour);
}

TEST(CalendarIcsReader, ExcludedAndAddedDatesChangeTheSeries) {
    // The rule gives 10 to 14 March. The first EXDATE removes the 11th by its exact time and the
    // second removes the 12th by date alone. Excluded days are not made up for at the end, so the
    // rule still stops on the 14th. The RDATE adds 20 March at 08:00, which is ten days after
    // `kNow` less four hours.
    const auto occurrences = read({calendar(event("UID:s\r\nDTSTART:20250310T130000Z\r\n"
                                                  "DTEND:20250310T140000Z\r\n"
                                                  "RRULE:FREQ=DAILY;COUNT=5\r\n"
                                                  "EXDATE:20250311T130000Z\r\n"
                                                  "EXDATE;VALUE=DATE:20250312\r\n"
                                                  "RDATE:20250320T080000Z\r\n"))});
    EXPECT_EQ(startsOf(occurrences),
              (QList<double>{kNow + kHour, kNow + 3 * kDay + kHour, kNow + 4 * kDay + kHour,
                             kNow + 10 * kDay - 4 * kHour}));
    // The added date has no end of its own and takes the one-hour length of the series.
    for (const CalendarOccurrence& occurrence : occurrences)
        EXPECT_EQ(occurrence.end - occurrence.start, kHour);
}

// A changed occurrence, kept in another file of the calendar as a sync tool may store it, replaces
// the series' own occurrence at its original time.
TEST(CalendarIcsReader, ChangedOccurrencesReplaceTheirOriginals) {
    const QByteArray series = calendar(event("UID:weekly\r\nDTSTART:20250310T130000Z\r\n"
                                             "DTEND:20250310T140000Z\r\nSUMMARY:Planning\r\n"
                                             "RRULE:FREQ=DAILY;COUNT=3\r\n"));
    // Both changes name an original start through RECURRENCE-ID and share the UID of the series,
    // which is all that links the two files. The second change keeps its time and only cancels,
    // and it has no DTEND.
    const QByteArray changes = calendar(event("UID:weekly\r\nRECURRENCE-ID:20250311T130000Z\r\n"
                                              "DTSTART:20250311T150000Z\r\n"
                                              "DTEND:20250311T153000Z\r\nSUMMARY:Moved\r\n") +
                                        event("UID:weekly\r\nRECURRENCE-ID:20250312T130000Z\r\n"
                                              "DTSTART:20250312T130000Z\r\nSTATUS:CANCELLED\r\n"
                                              "SUMMARY:Planning\r\n"));
    const auto occurrences = read({series, changes});
    // Three, not five: the changes take the place of their originals instead of being added to
    // them.
    ASSERT_EQ(occurrences.size(), 3);
    EXPECT_EQ(occurrences[0].start, kNow + kHour);
    EXPECT_EQ(occurrences[0].title, QStringLiteral("Planning"));
    EXPECT_EQ(occurrences[1].start, kNow + kDay + 3 * kHour);
    EXPECT_EQ(occurrences[1].end, kNow + kDay + 3.5 * kHour);
    EXPECT_EQ(occurrences[1].title, QStringLiteral("Moved"));
    // Without its own end, a changed occurrence keeps the series' length.
    EXPECT_EQ(occurrences[2].start, kNow + 2 * kDay + kHour);
    EXPECT_EQ(occurrences[2].end, kNow + 2 * kDay + 2 * kHour);
    // A cancelled occurrence stays in the list with a flag; it is not dropped.
    EXPECT_TRUE(occurrences[2].cancelled);
    for (const CalendarOccurrence& occurrence : occurrences)
        EXPECT_EQ(occurrence.uid, QStringLiteral("weekly"));
}

// `starts` is the complete expected list in order, so a case also fails on an occurrence too many.
struct SeriesCase {
    const char* name;
    QByteArray lines;
    QList<double> starts;
};

void PrintTo(const SeriesCase& series, std::ostream* out) {
    *out << series.name;
}

// Several cases hinge on the edges of the window. The Monday and Wednesday series skips 10 March,
// because 10:00 to 11:00 in Berlin is over by 10:00 UTC, but includes the 24th, three hours before
// the window closes. The two-hourly series keeps its 11:00 occurrence, which runs until 12:00 and
// so overlaps the start.
class CalendarIcsLongSeries : public testing::TestWithParam<SeriesCase> {};

// Series begun long ago are read from the window on, and land on the right days.
TEST_P(CalendarIcsLongSeries, LandOnTheirDaysInTheWindow) {
    const auto occurrences =
        read({calendar(event("UID:old\r\nDURATION:PT1H\r\n" + GetParam().lines))});
    // For the fortnightly case, 11 March 2025 lies 5544 days after the first Tuesday, exactly 396
    // fortnights. The 18th is therefore an off week and the 25th is past the window. A reader that
    // restarted the interval at the window could pick the wrong week.
    EXPECT_EQ(startsOf(occurrences), GetParam().starts);
}

// Berlin is UTC+1 throughout the window (summer time starts on 30 March).
INSTANTIATE_TEST_SUITE_P(
    Rules, CalendarIcsLongSeries,
    testing::Values(
        SeriesCase{
            "WeeklyOnTwoDays",
            "DTSTART;TZID=Europe/Berlin:20100104T100000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n",
            {kNow + 2 * kDay - 3 * kHour, kNow + 7 * kDay - 3 * kHour, kNow + 9 * kDay - 3 * kHour,
             kNow + 14 * kDay - 3 * kHour}},
        SeriesCase{"EveryOtherTuesday",
                   "DTSTART;TZID=Europe/Berlin:20100105T100000\r\n"
                   "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU\r\n",
                   {kNow + kDay - 3 * kHour}},
        SeriesCase{"MonthlyOnThe15th",
                   "DTSTART:20120115T170000Z\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=15\r\n",
                   {kNow + 5 * kDay + 5 * kHour}},
        SeriesCase{"YearlyOn20March",
                   "DTSTART:20010320T120000Z\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=20\r\n",
                   {kNow + 10 * kDay}},
        SeriesCase{"DailyUntilTheDayAfter",
                   "DTSTART:20150101T130000Z\r\nRRULE:FREQ=DAILY;UNTIL=20250311T130000Z\r\n",
                   {kNow + kHour, kNow + kDay + kHour}},
        SeriesCase{"HourlyForAFewHours",
                   "DTSTART:20250310T110000Z\r\nRRULE:FREQ=HOURLY;INTERVAL=2;COUNT=3\r\n",
                   {kNow - kHour, kNow + kHour, kNow + 3 * kHour}}),
    [](const testing::TestParamInfo<SeriesCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

TEST(CalendarIcsReader, MarksAllDayCancelledAndDeclinedEvents) {
    // The third event's address differs from the user's in case. In the fourth the user accepted
    // and someone else declined, which must not count as the user's answer.
    const QByteArray events =
        event("UID:all-day\r\nDTSTART;VALUE=DATE:20250311\r\nDTEND;VALUE=DATE:20250312\r\n") +
        event(
            "UID:cancelled\r\nDTSTART:20250310T130000Z\r\nDURATION:PT1H\r\nSTATUS:CANCELLED\r\n") +
        event("UID:declined-by-me\r\nDTSTART:20250310T130000Z\r\nDURATION:PT1H\r\n"
              "ATTENDEE;PARTSTAT=ACCEPTED:mailto:boss@example.org\r\n"
              "ATTENDEE;PARTSTAT=DECLINED:MAILTO:Me@Example.org\r\n") +
        event("UID:declined-by-other\r\nDTSTART:20250310T130000Z\r\nDURATION:PT1H\r\n"
              "ATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example.org\r\n"
              "ATTENDEE;PARTSTAT=DECLINED:mailto:other@example.org\r\n");
    // The user's address is given with a leading space, a mailto prefix and capitals, and must
    // still match. The empty entry beside it must not disturb the matching.
    const auto occurrences =
        read({calendar(events)}, {QStringLiteral(" mailto:ME@example.org"), QString()});
    // All four are returned, since these states are marked and not filtered out. The all-day event
    // comes first although it starts last, so the order here is that of the file and not of time.
    ASSERT_EQ(occurrences.size(), 4);
    EXPECT_TRUE(occurrences[0].allDay);
    // The DTEND of an all-day event is the first day after it, so 11 to 12 March is one day and
    // not two.
    EXPECT_EQ(occurrences[0].end - occurrences[0].start, kDay);
    EXPECT_FALSE(occurrences[1].allDay);
    EXPECT_TRUE(occurrences[1].cancelled);
    EXPECT_TRUE(occurrences[2].declinedByUser);
    EXPECT_FALSE(occurrences[2].cancelled);
    EXPECT_FALSE(occurrences[3].declinedByUser);

    // Without addresses nobody is the user.
    EXPECT_FALSE(read({calendar(events)})[2].declinedByUser);
}

TEST(CalendarIcsReader, TellsAMissingTitleFromAnEmptyOne) {
    const auto occurrences =
        read({calendar(event("UID:a\r\nDTSTART:20250310T130000Z\r\n") +
                       event("UID:b\r\nDTSTART:20250310T130000Z\r\nSUMMARY:\r\nLOCATION:\r\n"))});
    ASSERT_EQ(occurrences.size(), 2);
    // A missing SUMMARY gives no value, while an empty one gives an empty string. LOCATION makes
    // no such difference: an empty one counts as absent.
    EXPECT_EQ(occurrences[0].title, std::nullopt);
    EXPECT_EQ(occurrences[1].title, QString());
    EXPECT_EQ(occurrences[1].location, std::nullopt);
    // No end and no duration: the event has no length.
    EXPECT_EQ(occurrences[0].end, occurrences[0].start);
}

TEST(CalendarIcsReader, EventsWithoutUidGetTheFilesOwn) {
    // Neither event has a UID, so both fall back on the name `read` gave their file. The second
    // gets a suffix, without which two unrelated events would share one identity.
    const auto occurrences = read(
        {calendar(event("DTSTART:20250310T130000Z\r\n") + event("DTSTART:20250310T140000Z\r\n"))});
    ASSERT_EQ(occurrences.size(), 2);
    EXPECT_EQ(occurrences[0].uid, QStringLiteral("file-0"));
    EXPECT_EQ(occurrences[1].uid, QStringLiteral("file-0#1"));
}

TEST(CalendarIcsReader, KeepsEventsOverlappingTheWindowAndDropsTheRest) {
    // An event belongs to the window if it ends after `kFrom` and starts before `kTo`. "over" ends
    // at 11:58:00, exactly at `kFrom`, and "too-late" starts exactly at `kTo`, so both are
    // dropped. "running" began before the window but lasts into it, and "last-second" starts one
    // second before the close.
    const auto occurrences = read({calendar(
        event("UID:running\r\nDTSTART:20250310T110000Z\r\nDTEND:20250310T123000Z\r\n") +
        event("UID:over\r\nDTSTART:20250310T100000Z\r\nDTEND:20250310T115800Z\r\n") +
        event("UID:too-late\r\nDTSTART:20250324T120000Z\r\nDTEND:20250324T130000Z\r\n") +
        event("UID:last-second\r\nDTSTART:20250324T115959Z\r\nDTEND:20250324T130000Z\r\n"))});
    QStringList uids;
    for (const CalendarOccurrence& occurrence : occurrences)
        uids.append(occurrence.uid);
    EXPECT_EQ(uids, (QStringList{QStringLiteral("running"), QStringLiteral("last-second")}));
}

TEST(CalendarIcsReader, SkipsFilesThatAreNotCalendarsAndReadsTheRest) {
    const QByteArray good = calendar(event("UID:good\r\nDTSTART:20250310T130000Z\r\n"));
    // The good file comes last, so the reader has to get past every bad one. The binary sample
    // needs its explicit length, because its first byte is zero and the text would otherwise count
    // as empty.
    const auto occurrences = read(
        {QByteArray("not a calendar at all"), QByteArray("\0\xff\xfe\x01", 4),
         QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:garbage\r\n"), QByteArray(), good});
    ASSERT_EQ(occurrences.size(), 1);
    EXPECT_EQ(occurrences[0].uid, QStringLiteral("good"));
}

// A `times` of zero gives empty text. The size is reserved up front, as callers ask for megabytes.
QByteArray repeated(const QByteArray& line, int times) {
    QByteArray text;
    text.reserve(line.size() * times);
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

// A file that would crash the parser (which would take the application down, whose calendar
// reads happen in its own process) is skipped whole, and the other files of the calendar are
// still read. The forms of writing deep nesting are the shared nesting check's own tests.
TEST(CalendarIcsReader, FilesNestedTooDeepAreSkippedAndTheRestIsRead) {
    // Each BEGIN has its END, so the depth of 300000 is the only thing wrong with the file, which
    // comes to about 4.8 MB.
    const QByteArray deep =
        calendar(repeated("BEGIN:X\r\n", 300000) + repeated("END:X\r\n", 300000));
    const QByteArray good = calendar(event("UID:good\r\nDTSTART:20250310T130000Z\r\n"));
    // The deep file goes first, so the good one is reached only if the skip leaves the rest of the
    // list intact.
    const auto occurrences = read({deep, good});
    ASSERT_EQ(occurrences.size(), 1);
    EXPECT_EQ(occurrences[0].uid, QStringLiteral("good"));
}

// A rule that libical could only answer by stepping second by second for centuries contributes
// nothing, while the event's own start still counts; a sensible rule of the same file expands.
TEST(CalendarIcsReader, RulesThatCouldNeverEndAreNotExpanded) {
    // 30 February never comes, so neither rule can produce a date. COUNT=3 does not help, since it
    // ends a rule only after three matches.
    const auto occurrences =
        read({calendar(event("UID:never\r\nDTSTART:20250310T130000Z\r\n"
                             "RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30\r\n") +
                       event("UID:never-counted\r\nDTSTART:20250310T140000Z\r\n"
                             "RRULE:FREQ=SECONDLY;COUNT=3;BYMONTH=2;BYMONTHDAY=30\r\n") +
                       event("UID:fine\r\nDTSTART:20250310T150000Z\r\nRRULE:FREQ=MINUTELY;INTERVAL="
                             "30;COUNT=3\r\n"))});
    // Each entry is the uid and the minutes after `kNow`: 13:00 gives "never@60", and the
    // half-hourly series from 15:00 gives 180, 210 and 240.
    QStringList found;
    for (const CalendarOccurrence& occurrence : occurrences)
        found.append(occurrence.uid + QLatin1Char('@') +
                     QString::number((occurrence.start - kNow) / 60));
    EXPECT_EQ(found, (QStringList{QStringLiteral("never@60"), QStringLiteral("never-counted@120"),
                                  QStringLiteral("fine@180"), QStringLiteral("fine@210"),
                                  QStringLiteral("fine@240")}));
}

// libical expands a time zone's rules from their start to the year asked for; a zone whose rule
// repeats every second would never finish. Such a zone is ignored: its name is then read like
// any other zone name the file does not define.
TEST(CalendarIcsReader, ZonesWithRunawayRulesAreIgnored) {
    // The definition claims five hours ahead of UTC under a name the system also knows. If it were
    // used, 14:00 would mean 09:00 UTC and the event would be over before the window, so none
    // would be found. Read as the real Berlin zone, one hour ahead, it starts at 13:00 UTC.
    const QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\n"
                            "DTSTART:16010101T000000\r\nRRULE:FREQ=SECONDLY\r\n"
                            "TZOFFSETFROM:+0500\r\nTZOFFSETTO:+0500\r\nEND:STANDARD\r\n"
                            "END:VTIMEZONE\r\n";
    const auto occurrences = read({calendar(
        zone + event("UID:z\r\nDTSTART;TZID=Europe/Berlin:20250310T140000\r\nDURATION:PT1H\r\n"))});
    ASSERT_EQ(occurrences.size(), 1);
    EXPECT_EQ(occurrences[0].start, kNow + kHour);

    // A yearly change at one hour of the day is an ordinary zone and is used.
    const QByteArray ordinary = "BEGIN:VTIMEZONE\r\nTZID:Custom Five\r\nBEGIN:STANDARD\r\n"
                                "DTSTART:19701025T030000\r\n"
                                "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU;BYHOUR=3\r\n"
                                "TZOFFSETFROM:+0500\r\nTZOFFSETTO:+0500\r\nEND:STANDARD\r\n"
                                "END:VTIMEZONE\r\n";
    // The system has no zone called "Custom Five", so only the file's definition can give the
    // right answer: 19:00 at five hours ahead is 14:00 UTC. This guards against a check so strict
    // that it rejects ordinary zones too.
    const auto custom =
        read({calendar(ordinary + event("UID:c\r\nDTSTART;TZID=Custom "
                                        "Five:20250310T190000\r\nDURATION:PT1H\r\n"))});
    ASSERT_EQ(custom.size(), 1);
    EXPECT_EQ(custom[0].start, kNow + 2 * kHour);
}

TEST(CalendarIcsReader, ReadsSeveralCalendarsInOneFile) {
    // The two calendars are joined into one text and passed as a single file, so a reader that
    // stopped at the first END:VCALENDAR would miss the second event.
    const auto occurrences = read({calendar(event("UID:one\r\nDTSTART:20250310T130000Z\r\n")) +
                                   calendar(event("UID:two\r\nDTSTART:20250310T140000Z\r\n"))});
    EXPECT_EQ(startsOf(occurrences), (QList<double>{kNow + kHour, kNow + 2 * kHour}));
}

} // namespace
