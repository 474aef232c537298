/*
 * Checks the agenda's filtering, grouping, choice of hero and wording as plain functions, with no
 * model or window. The time, time zone and locale are passed in as fixed values, so the expected
 * results do not hang on the machine's own settings. The meeting() helper builds a listable
 * meeting that each test then bends in one respect, and ids() reduces a list to its ids, so that
 * one comparison covers both membership and order.
 */
#include "app/ui/dashboard/agenda_rules.h"
#include "app/ui/dashboard/agenda_text.h"

#include <gtest/gtest.h>

namespace {

AlertRecord acknowledgedRecord() {
    AlertRecord record;
    record.acknowledged = true;
    return record;
}

// 2024-03-14 10:00 in Berlin, a Thursday.
constexpr double now = 1710406800;
constexpr double hour = 3600, day = 86400;
const QTimeZone berlin("Europe/Berlin");
const QLocale us(QLocale::English, QLocale::UnitedStates);

// Lengths are in seconds, 30 minutes by default; zero or a negative length puts the end at or
// before the start, which the filter must reject. No join link is set, so such a meeting is not on
// the schedule unless an override puts it there.
Meeting meeting(const QString& id, double start, double length = 1800) {
    Meeting m;
    m.id = id;
    m.title = id;
    m.start = start;
    m.end = start + length;
    m.calendar = QStringLiteral("Work");
    m.source = QStringLiteral("fantastical");
    return m;
}

QStringList ids(const QList<Meeting>& meetings) {
    QStringList result;
    for (const Meeting& m : meetings)
        result.append(m.id);
    return result;
}

TEST(AgendaRulesTest, CandidatesKeepOnlyListableMeetingsInTheModelsOrder) {
    struct Case {
        const char* name;
        Meeting meeting;
        int upcomingHours;
        bool listed;
    };
    // This and the all-day meeting start an hour ahead, well inside the range, so only their flag
    // can be what drops them.
    Meeting cancelled = meeting("cancelled", now + hour);
    cancelled.cancelled = true;
    Meeting allDay = meeting("allDay", now + hour);
    allDay.allDay = true;
    const Case cases[] = {
        {"began 90 s ago", meeting("a", now - 90), 168, true},
        {"began exactly 120 s ago", meeting("b", now - 120), 168, true},
        {"began 150 s ago", meeting("c", now - 150), 168, false},
        {"exactly 24 h ahead", meeting("d", now + 24 * hour), 24, false},
        {"a second under 24 h", meeting("e", now + 24 * hour - 1), 24, true},
        {"13 days ahead in 14", meeting("f", now + 13 * day), 336, true},
        {"13 days ahead in 7", meeting("g", now + 13 * day), 168, false},
        {"end equals start", meeting("h", now + hour, 0), 168, false},
        {"end before start", meeting("i", now + hour, -60), 168, false},
        {"cancelled", cancelled, 168, false},
        {"all-day", allDay, 168, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A start is listed from 120 seconds ago, inclusive, up to the end of the range,
        // exclusive: with 24 hours, now + 86400 is out and now + 86399 is in. Ranges are in hours,
        // so 336 is 14 days and 168 is 7.
        EXPECT_EQ(AgendaRules::candidates({c.meeting}, now, c.upcomingHours).size(),
                  c.listed ? 1 : 0);
    }

    // No sorting: the second meeting starts earlier and stays second.
    const QList<Meeting> list{meeting("late", now + 2 * hour), meeting("early", now + hour)};
    EXPECT_EQ(ids(AgendaRules::candidates(list, now, 168)), (QStringList{"late", "early"}));
}

TEST(AgendaRulesTest, SearchMatchesTitleOrCalendarIgnoringCase) {
    Meeting review = meeting("review", now + hour);
    review.title = QStringLiteral("Design review");
    Meeting offsite = meeting("offsite", now + 2 * hour);
    offsite.calendar = QStringLiteral("DESIGN team");
    // Keeps the helper's calendar "Work", so neither its title nor its calendar contains "design".
    Meeting lunch = meeting("lunch", now + 3 * hour);
    Meeting umlaut = meeting("umlaut", now + 4 * hour);
    umlaut.title = QStringLiteral("Übergabe");
    const QList<Meeting> all{review, offsite, lunch, umlaut};

    EXPECT_EQ(ids(AgendaRules::candidates(all, now, 168, "design", us)),
              (QStringList{"review", "offsite"}));
    // Ignoring case must also work beyond ASCII: the lower-case "ü" finds "Übergabe".
    EXPECT_EQ(ids(AgendaRules::candidates(all, now, 168, "übergabe", us)), (QStringList{"umlaut"}));
    // An empty search filters nothing, so all four meetings stay.
    EXPECT_EQ(ids(AgendaRules::candidates(all, now, 168, "", us)).size(), 4);
    EXPECT_TRUE(AgendaRules::candidates(all, now, 168, "planning", us).isEmpty());
}

TEST(AgendaRulesTest, DaysAscendWithTheCandidatesOrderInsideEachDay) {
    // Thursday 22:00 and 23:30 in Berlin, Friday 00:30, and a Thursday meeting listed last.
    const QList<Meeting> candidates{
        meeting("fri", now + 14.5 * hour), meeting("thu-late", now + 13.5 * hour),
        meeting("thu-evening", now + 12 * hour), meeting("thu-noon", now + 2 * hour)};
    // The zone decides the day: Friday 00:30 in Berlin is still Thursday 23:30 in UTC, so grouping
    // by UTC would give one day instead of two.
    const QList<AgendaRules::Day> days = AgendaRules::groupByDay(candidates, berlin);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].date, QDate(2024, 3, 14));
    // Only the days are sorted. 23:30 stays ahead of 22:00 and noon because the candidates came in
    // that order.
    EXPECT_EQ(ids(days[0].meetings), (QStringList{"thu-late", "thu-evening", "thu-noon"}));
    // `now` is 10:00, so midnight lies 36000 seconds earlier: 1710406800 - 36000 = 1710370800.
    EXPECT_EQ(days[0].start, 1710370800); // midnight in Berlin
    EXPECT_EQ(days[1].date, QDate(2024, 3, 15));
    EXPECT_EQ(ids(days[1].meetings), (QStringList{"fri"}));
}

TEST(AgendaRulesTest, TheHeroIsTheFirstIncludedUnacknowledgedCandidate) {
    Meeting acknowledgedFirst = meeting("acked", now + hour);
    acknowledgedFirst.joinURL = QStringLiteral("https://zoom.us/j/1");
    Meeting plain = meeting("plain", now + 2 * hour); // no link: not on the schedule by itself
    Meeting video = meeting("video", now + 3 * hour);
    video.joinURL = QStringLiteral("https://zoom.us/j/2");
    const QList<Meeting> list{acknowledgedFirst, plain, video};
    QHash<QString, AlertRecord> records;
    records.insert("acked", acknowledgedRecord());

    // "acked" is passed over for its record and "plain" for its missing link, which leaves
    // "video".
    EXPECT_EQ(AgendaRules::hero(list, {}, records)->id, "video");
    // An override of true puts a meeting without a link on the schedule, and "plain" comes before
    // "video".
    EXPECT_EQ(AgendaRules::hero(list, {{"plain", true}}, records)->id, "plain");
    EXPECT_EQ(AgendaRules::hero(list, {}, {})->id, "acked");
    // Switching "video" off leaves no meeting that qualifies, so the result is empty; it must be
    // tested before it is dereferenced.
    EXPECT_FALSE(AgendaRules::hero(list, {{"video", false}}, records));

    const auto browsing =
        AgendaRules::build(list, /*browse=*/true, now, 168, {}, {}, records, us, berlin);
    // Browsing lists meetings that are off the schedule or acknowledged as well, and has no hero
    // even though "video" would qualify.
    EXPECT_EQ(browsing.candidates.size(), 3);
    EXPECT_FALSE(browsing.hero);
    const auto schedule = AgendaRules::build(list, false, now, 168, {}, {}, records, us, berlin);
    EXPECT_EQ(schedule.hero->id, "video");
}

TEST(AgendaRulesTest, ReadyAndJoinAcknowledgeFromTenMinutesBefore) {
    struct Case {
        double ahead;
        bool scheduled;
        bool ready;
        bool joinAcknowledges;
    };
    // The limit is inclusive: 600 seconds ahead counts, 601 does not, and a meeting that began 15
    // minutes ago still does. The last case separates the two rules: ready needs a scheduled
    // meeting, joining does not.
    for (const Case& c : {Case{601, true, false, false}, Case{600, true, true, true},
                          Case{-900, true, true, true}, Case{300, false, false, true}}) {
        SCOPED_TRACE(c.ahead);
        EXPECT_EQ(AgendaRules::offersReady(c.scheduled, now + c.ahead, now), c.ready);
        EXPECT_EQ(AgendaRules::joinAcknowledges(now + c.ahead, now), c.joinAcknowledges);
    }
}

TEST(AgendaTextTest, LinesInTheUsersLocale) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(AgendaText::monthDay(now, us, berlin), "Mar 14");
    EXPECT_EQ(AgendaText::monthDay(now, german, berlin), "14 März");
    // The picker's date in the agenda's style, with the year only when it is not this one.
    EXPECT_EQ(AgendaText::dayAndDate(now, now, us, berlin), "Thu, Mar 14");
    // Leap day 2024 is already past, so 365 days lead to March 14, 2025 and the 366th to March 15.
    EXPECT_EQ(AgendaText::dayAndDate(now + 366 * 86400.0, now, us, berlin), "Sat, Mar 15, 2025");
    // The kind of space before "AM" depends on the locale data, so only both ends are compared and
    // the text is reused below.
    const QString usTime = AgendaText::timeOfDay(now, us, berlin);
    EXPECT_TRUE(usTime.startsWith("10:00") && usTime.endsWith("AM")) << usTime.toStdString();
    EXPECT_EQ(AgendaText::startAndLength(now, now + 5400, us, berlin),
              "Thursday " + usTime + QString::fromUtf8(" · 1 hr 30 min"));
    // For a 10:00 start the screen alert is one minute before and the phone alerts ten and two
    // minutes before. Read at 09:00, all three are still ahead.
    EXPECT_EQ(AgendaText::alertTimes(now, true, now - 3600, german, berlin),
              QString::fromUtf8("Screen alert 09:59 · Phone 09:50 & 09:58"));
    // Phone times already past, or with no phone to alert, are not shown.
    EXPECT_EQ(AgendaText::alertTimes(now, true, now - 300, german, berlin),
              QString::fromUtf8("Screen alert 09:59 · Phone 09:58"));
    // At 09:59 both phone times are over, so the whole phone part goes, while the screen time
    // stays.
    EXPECT_EQ(AgendaText::alertTimes(now, true, now - 60, german, berlin),
              QString::fromUtf8("Screen alert 09:59"));
    EXPECT_EQ(AgendaText::alertTimes(now, false, now - 3600, german, berlin),
              QString::fromUtf8("Screen alert 09:59"));
    // The flag selects the source's wording, and each count has its own plural: 1 gives
    // "calendar", 0 gives "events".
    EXPECT_EQ(AgendaText::lastRead(false, now, 1, 0, german, berlin),
              QString::fromUtf8("Last successful calendar read 10:00 · 1 calendar · 0 events"));
    EXPECT_EQ(AgendaText::lastRead(true, now, 3, 2, german, berlin),
              QString::fromUtf8("Last successful Fantastical read 10:00 · 3 calendars · 2 events"));
}

} // namespace
