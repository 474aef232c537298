/*
 * Checks the rules for alert leads, snoozes, pauses, heads-ups and phone quiet hours, mostly as
 * tables of cases run through the function under test. The current time is passed in, so the
 * results do not hang on the real clock. Relative cases are offsets from one fixed instant; cases
 * about a wall clock are built from a local date and time in a named zone. The table loops stream
 * the row's name or input into the failure message, which is how a failing row is found.
 */
#include "core/alert_lead.h"
#include "core/alert_policy.h"
#include "core/heads_up_policy.h"
#include "core/pause_choice.h"
#include "core/phone_quiet_hours.h"
#include "core/snooze_choice.h"

#include "test_meetings.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Epoch seconds. At this size a double still resolves steps far below the thousandth of a second
// used around the boundaries.
constexpr double now = 1700000000;

// A half-hour meeting placed relative to the fixed instant; a negative offset means it has already
// begun.
Meeting startingIn(double seconds) {
    return sampleMeeting(QStringLiteral("id"), now + seconds, now + seconds + 1800);
}

// Takes only the date and time out of the parsed text and rebuilds them in `zone`. The text
// carries no offset, so the parsed value on its own would count as the computer's local time and
// the result would change with the machine.
double instantAt(const char* iso, const QTimeZone& zone) {
    return static_cast<double>(
        QDateTime(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).date(),
                  QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).time(), zone)
            .toSecsSinceEpoch());
}

TEST(AlertLead, StoredLeadsOutsideTheOfferedOnesReadAsTheMinute) {
    // Offered leads come back unchanged. Zero, a negative number, and values between or beyond the
    // offered ones, such as 240 and 3600, fall back to 60.
    const struct {
        int stored;
        int expected;
    } cases[] = {{60, 60}, {120, 120}, {180, 180}, {300, 300}, {600, 600},
                 {0, 60},  {-60, 60},  {59, 60},   {3600, 60}, {240, 60}};
    for (const auto& c : cases)
        EXPECT_EQ(AlertLead::orDefault(c.stored), c.expected) << c.stored;
}

// Each lead shows the alert from exactly that many seconds before the start.
TEST(AlertLead, TheAlertIsDueFromTheChosenLead) {
    // Both ends are inclusive: a start exactly `lead` seconds ahead or 120 seconds past still
    // shows, and a thousandth of a second further does not.
    for (const int lead : {60, 120, 180, 300, 600}) {
        EXPECT_TRUE(AlertPolicy::shouldShow(startingIn(lead), now, lead, {})) << lead;
        EXPECT_FALSE(AlertPolicy::shouldShow(startingIn(lead + 0.001), now, lead, {})) << lead;
        // The window after the start does not move with the lead.
        EXPECT_TRUE(AlertPolicy::shouldShow(startingIn(-120), now, lead, {})) << lead;
        EXPECT_FALSE(AlertPolicy::shouldShow(startingIn(-120.001), now, lead, {})) << lead;
    }
}

TEST(SnoozeChoices, LengthsByChoiceAndTimeToStart) {
    // Both numbers are seconds counted from `now`. Five minutes chosen 60 seconds ahead would run
    // past the cut, so 60 + 120 = 180 remains; one minute chosen 90 seconds after the start keeps
    // 120 - 90 = 30.
    const struct {
        SnoozeChoice choice;
        double startFromNow;
        double expectedLength;
    } cases[] = {
        // The alert's own button: exactly the standing rule.
        {SnoozeChoice::thirtySeconds, 60, 30},
        {SnoozeChoice::thirtySeconds, 30, 30},
        {SnoozeChoice::thirtySeconds, 20, 20},
        {SnoozeChoice::thirtySeconds, 3, 5},
        {SnoozeChoice::thirtySeconds, -10, 5},
        // A minute and five minutes, cut at two minutes after the start.
        {SnoozeChoice::oneMinute, 600, 60},
        {SnoozeChoice::oneMinute, 0, 60},
        {SnoozeChoice::oneMinute, -90, 30},
        {SnoozeChoice::oneMinute, -118, 5},
        {SnoozeChoice::fiveMinutes, 600, 300},
        {SnoozeChoice::fiveMinutes, 60, 180},
        {SnoozeChoice::fiveMinutes, -60, 60},
        // Until the start; never less than five seconds.
        {SnoozeChoice::whenItStarts, 600, 600},
        {SnoozeChoice::whenItStarts, 31, 31},
        {SnoozeChoice::whenItStarts, 2, 5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(SnoozeChoices::until(c.choice, now, startingIn(c.startFromNow)) - now,
                         c.expectedLength)
            << SnoozeChoices::key(c.choice).toStdString() << " at " << c.startFromNow;
    }
}

TEST(SnoozeChoices, NoSnoozeOutlastsTheAlertWindow) {
    for (const SnoozeChoice choice : {SnoozeChoice::thirtySeconds, SnoozeChoice::oneMinute,
                                      SnoozeChoice::fiveMinutes, SnoozeChoice::whenItStarts}) {
        // The sweep ends exactly at -115 (900 - 145 * 7), where the window has 5 seconds left. Any
        // later, the five-second minimum would run past the window and the check would no longer
        // hold.
        for (double startFromNow = 900; startFromNow >= -115; startFromNow -= 7) {
            const Meeting meeting = startingIn(startFromNow);
            EXPECT_LE(SnoozeChoices::until(choice, now, meeting), meeting.start + 120)
                << SnoozeChoices::key(choice).toStdString() << " at " << startFromNow;
        }
    }
}

TEST(SnoozeChoices, WhenItStartsIsOfferedOnlyWhileTheStartIsMoreThanHalfAMinuteAway) {
    EXPECT_TRUE(SnoozeChoices::offered(SnoozeChoice::whenItStarts, now, startingIn(31)));
    EXPECT_FALSE(SnoozeChoices::offered(SnoozeChoice::whenItStarts, now, startingIn(30)));
    EXPECT_FALSE(SnoozeChoices::offered(SnoozeChoice::whenItStarts, now, startingIn(-5)));
    // The limit applies to one choice alone: a fixed length is offered even after the meeting
    // began.
    EXPECT_TRUE(SnoozeChoices::offered(SnoozeChoice::fiveMinutes, now, startingIn(-5)));
}

TEST(SnoozeChoices, KeysRoundTripAndUnknownKeysAreRefused) {
    for (const SnoozeChoice choice : {SnoozeChoice::thirtySeconds, SnoozeChoice::oneMinute,
                                      SnoozeChoice::fiveMinutes, SnoozeChoice::whenItStarts})
        EXPECT_EQ(SnoozeChoices::fromKey(SnoozeChoices::key(choice)), choice);
    EXPECT_FALSE(SnoozeChoices::fromKey(QStringLiteral("10m")).has_value());
    // Qt compares a null string equal to an empty one, so this would fail if a choice had an empty
    // key.
    EXPECT_FALSE(SnoozeChoices::fromKey(QString()).has_value());
}

TEST(PauseChoices, EndsByChoice) {
    const QTimeZone berlin("Europe/Berlin");
    // The lookup needs the zone in the system's time zone data; without it the expected instants
    // below would mean nothing.
    ASSERT_TRUE(berlin.isValid());
    const double evening = instantAt("2027-03-10T21:15:00", berlin);
    const double earlyMorning = instantAt("2027-03-10T04:30:00", berlin);
    // "Tomorrow" is the next 06:00 on the wall clock: the same day when chosen at 04:30, the
    // following day when chosen at 06:00 itself. From 23:00 that is normally 7 hours away; the
    // spring row expects 6 and the autumn row 8, so adding a fixed length would fail both.
    const struct {
        const char* name;
        PauseChoice choice;
        double from;
        double expected;
    } cases[] = {
        {"five minutes", PauseChoice::fiveMinutes, evening, evening + 300},
        {"an hour", PauseChoice::oneHour, evening, evening + 3600},
        {"tomorrow, chosen in the evening", PauseChoice::untilTomorrow, evening,
         instantAt("2027-03-11T06:00:00", berlin)},
        {"tomorrow, chosen before six", PauseChoice::untilTomorrow, earlyMorning,
         instantAt("2027-03-10T06:00:00", berlin)},
        {"tomorrow, chosen at six", PauseChoice::untilTomorrow,
         instantAt("2027-03-10T06:00:00", berlin), instantAt("2027-03-11T06:00:00", berlin)},
        // The night the clocks go forward the night is an hour shorter, and back an hour longer.
        {"across the spring change", PauseChoice::untilTomorrow,
         instantAt("2027-03-27T23:00:00", berlin),
         instantAt("2027-03-27T23:00:00", berlin) + 6 * 3600},
        {"across the autumn change", PauseChoice::untilTomorrow,
         instantAt("2027-10-30T23:00:00", berlin),
         instantAt("2027-10-30T23:00:00", berlin) + 8 * 3600},
        {"until resumed", PauseChoice::untilResumed, evening, PauseChoices::untilResumedInstant},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PauseChoices::until(c.choice, c.from, berlin), c.expected) << c.name;
}

TEST(PauseChoices, OnlyTheResumeChoiceIsIndefinite) {
    const QTimeZone utc = QTimeZone::utc();
    // `isIndefinite` sees the instant and not the choice, so the instant standing for "until
    // resumed" must stay apart from the ends of timed pauses.
    EXPECT_TRUE(
        PauseChoices::isIndefinite(PauseChoices::until(PauseChoice::untilResumed, now, utc)));
    for (const PauseChoice choice :
         {PauseChoice::fiveMinutes, PauseChoice::oneHour, PauseChoice::untilTomorrow})
        EXPECT_FALSE(PauseChoices::isIndefinite(PauseChoices::until(choice, now, utc)));
    for (const PauseChoice choice : {PauseChoice::fiveMinutes, PauseChoice::oneHour,
                                     PauseChoice::untilTomorrow, PauseChoice::untilResumed})
        EXPECT_EQ(PauseChoices::fromKey(PauseChoices::key(choice)), choice);
    EXPECT_FALSE(PauseChoices::fromKey(QStringLiteral("forever")).has_value());
}

TEST(HeadsUpPolicy, DueFromItsMinutesUntilTheScreenAlertTakesOver) {
    AlertRecord acknowledged;
    acknowledged.acknowledged = true;
    AlertRecord snoozed;
    // Ends ten seconds after `now`, so the snooze is still in force when the row is checked.
    snoozed.snoozedUntil = now + 10;
    // With a lead of 60 and five minutes of heads-up, 200 seconds ahead would be due. The flag
    // alone makes this row false, as the record does in the acknowledged and snoozed rows.
    Meeting cancelled = startingIn(200);
    cancelled.cancelled = true;
    // `lead` is in seconds but `minutes` in minutes. A heads-up is due while the start is at most
    // `minutes` * 60 and still more than `lead` seconds away: with 5 and 60, 300 and 61 are due,
    // 300.5 and 60 are not. A lead of 120 with 2 minutes leaves no gap, and 0 minutes turns it
    // off.
    const struct {
        const char* name;
        Meeting meeting;
        double lead;
        int minutes;
        AlertRecord record;
        bool due;
    } cases[] = {
        {"off", startingIn(200), 60, 0, {}, false},
        {"five minutes ahead, exactly", startingIn(300), 60, 5, {}, true},
        {"just before its minutes", startingIn(300.5), 60, 5, {}, false},
        {"the alert took over", startingIn(60), 60, 5, {}, false},
        {"just before the alert", startingIn(61), 60, 5, {}, true},
        {"a lead as long as the heads-up", startingIn(100), 120, 2, {}, false},
        {"acknowledged", startingIn(200), 60, 5, acknowledged, false},
        {"snoozed", startingIn(200), 60, 5, snoozed, false},
        {"cancelled", cancelled, 60, 5, {}, false},
        {"a longer lead moves the end", startingIn(400), 300, 10, {}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeadsUpPolicy::due(c.meeting, now, c.lead, c.minutes, c.record), c.due) << c.name;
}

TEST(PhoneQuietHours, StoredTimesThatDoNotFormHoursMeanNone) {
    // The rows cover a missing side, equal times, an hour past 23, a one-digit hour, a minute past
    // 59, a trailing space and a plain word. One bad side is enough to give no hours, even when
    // the other is well formed.
    const struct {
        const char* from;
        const char* until;
    } cases[] = {{"", ""},           {"22:00", ""},       {"", "07:00"},
                 {"22:00", "22:00"}, {"24:00", "07:00"},  {"7:00", "22:00"},
                 {"22:60", "07:00"}, {"22:00 ", "07:00"}, {"ten", "07:00"}};
    for (const auto& c : cases) {
        EXPECT_FALSE(
            PhoneQuietHours::fromSettings(QString::fromLatin1(c.from), QString::fromLatin1(c.until))
                .has_value())
            << c.from << " – " << c.until;
    }
}

TEST(PhoneQuietHours, ContainsLocalTimesInsideTheHours) {
    const QTimeZone zone("America/New_York");
    ASSERT_TRUE(zone.isValid());
    // One range over midnight and one within a day, because `contains` has a separate branch for
    // each.
    const auto overnight =
        PhoneQuietHours::fromSettings(QStringLiteral("22:00"), QStringLiteral("07:00"));
    const auto daytime =
        PhoneQuietHours::fromSettings(QStringLiteral("12:30"), QStringLiteral("13:30"));
    // Both are dereferenced below, which is undefined for an empty optional, so the test has to
    // stop here if either failed to parse.
    ASSERT_TRUE(overnight && daytime);
    // The rows sit on the edges: 22:00 and 12:30 are inside, 07:00 and 13:30 outside. 13:29:59 is
    // still inside because seconds are dropped before the comparison.
    const struct {
        const char* local;
        bool inOvernight;
        bool inDaytime;
    } cases[] = {
        {"2027-01-04T21:59:00", false, false},
        {"2027-01-04T22:00:00", true, false},
        {"2027-01-04T23:30:00", true, false},
        {"2027-01-05T00:00:00", true, false},
        {"2027-01-05T06:59:00", true, false},
        {"2027-01-05T07:00:00", false, false},
        {"2027-01-05T12:29:00", false, false},
        {"2027-01-05T12:30:00", false, true},
        {"2027-01-05T13:29:59", false, true},
        {"2027-01-05T13:30:00", false, false},
        // Local hours, not UTC ones: 02:00 local is after 07:00 UTC in New York.
        {"2027-07-01T02:00:00", true, false},
    };
    for (const auto& c : cases) {
        const double instant = instantAt(c.local, zone);
        EXPECT_EQ(overnight->contains(instant, zone), c.inOvernight) << c.local;
        EXPECT_EQ(daytime->contains(instant, zone), c.inDaytime) << c.local;
    }
}

} // namespace
