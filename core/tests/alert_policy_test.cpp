/*
 * Checks when the screen alert shows, when the phone push goes out, how long the standard snooze
 * lasts, and how an alert record survives JSON. The two timing tests share one row type, turned
 * into a meeting by a helper and run against a fixed current time. Rows on either side of a
 * boundary differ by a thousandth of a second, to pin down which end is inclusive.
 */
#include "core/alert_policy.h"

#include "test_meetings.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double now = 1700000000;
constexpr double lead = 60;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The defaults describe an ordinary half-hour meeting with a fresh record, so a row names only
// what departs from it. A row that leaves out `expected` expects no alert.
struct PolicyCase {
    const char* name;
    double startFromNow;
    double length = 1800;
    bool cancelled = false;
    bool allDay = false;
    AlertRecord record = {};
    bool expected = false;
};

// The end is derived from the start, so a NaN start makes the end NaN too, and a length of 0 makes
// both equal.
Meeting meetingFor(const PolicyCase& c) {
    Meeting meeting =
        sampleMeeting(QStringLiteral("id"), now + c.startFromNow, now + c.startFromNow + c.length);
    meeting.cancelled = c.cancelled;
    meeting.allDay = c.allDay;
    return meeting;
}

AlertRecord acknowledged() {
    AlertRecord record;
    record.acknowledged = true;
    return record;
}

AlertRecord snoozedUntil(double until) {
    AlertRecord record;
    record.snoozedUntil = until;
    return record;
}

AlertRecord phoneSent() {
    AlertRecord record;
    record.phoneSent = true;
    return record;
}

TEST(AlertPolicy, ShowsFromTheLeadUntilTwoMinutesAfterTheStart) {
    AlertRecord shownBefore;
    // Having been shown is not the same as being dealt with: this record alone must not keep the
    // alert away.
    shownBefore.shownAt = now - 30;
    // The NaN rows guard how the conditions are phrased. Comparisons such as < and >= are false
    // for NaN, so testing "snooze not in force" instead of "snooze has ended" would let the NaN
    // snooze through.
    const PolicyCase cases[] = {
        {.name = "starts at the lead", .startFromNow = lead, .expected = true},
        {.name = "starts just after the lead", .startFromNow = lead + 0.001},
        {.name = "starting now", .startFromNow = 0, .expected = true},
        {.name = "began two minutes ago", .startFromNow = -120, .expected = true},
        {.name = "began a millisecond earlier", .startFromNow = -120.001},
        {.name = "snooze ends now",
         .startFromNow = 30,
         .record = snoozedUntil(now),
         .expected = true},
        {.name = "snooze in force", .startFromNow = 30, .record = snoozedUntil(now + 0.001)},
        {.name = "shown and neither acknowledged nor snoozed",
         .startFromNow = 30,
         .record = shownBefore,
         .expected = true},
        {.name = "acknowledged", .startFromNow = 30, .record = acknowledged()},
        {.name = "ends when it starts", .startFromNow = 30, .length = 0},
        {.name = "cancelled", .startFromNow = 30, .cancelled = true},
        {.name = "all-day", .startFromNow = 30, .allDay = true},
        {.name = "NaN snooze", .startFromNow = 30, .record = snoozedUntil(nan)},
        {.name = "NaN start", .startFromNow = nan},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AlertPolicy::shouldShow(meetingFor(c), now, lead, c.record), c.expected);
    }
}

TEST(AlertPolicy, PushesOnceFromTwoMinutesBeforeTheStart) {
    // The push opens at a fixed 120 seconds, and `shouldPush` takes no lead. A snooze on screen
    // does not hold it back, unlike the alert itself, but an acknowledgement or an earlier send
    // does.
    const PolicyCase cases[] = {
        {.name = "two minutes ahead", .startFromNow = 120, .expected = true},
        {.name = "just beyond two minutes", .startFromNow = 120.001},
        {.name = "began two minutes ago", .startFromNow = -120, .expected = true},
        {.name = "began a millisecond earlier", .startFromNow = -120.001},
        {.name = "already sent", .startFromNow = 60, .record = phoneSent()},
        {.name = "acknowledged, nothing sent", .startFromNow = 60, .record = acknowledged()},
        {.name = "snoozed on screen still pushes",
         .startFromNow = 60,
         .record = snoozedUntil(now + 30),
         .expected = true},
        {.name = "ends when it starts", .startFromNow = 60, .length = 0},
        {.name = "cancelled", .startFromNow = 60, .cancelled = true},
        {.name = "all-day", .startFromNow = 60, .allDay = true},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AlertPolicy::shouldPush(meetingFor(c), now, c.record), c.expected);
    }
}

TEST(AlertPolicy, SnoozeLastsThirtySecondsButEndsAtTheStartAndNeverUnderFive) {
    // Pairs of seconds to the start and seconds the snooze lasts: the smaller of 30 and the time
    // left, then at least 5. So 20 gives 20, while 3 gives 5 and runs 2 seconds past the start.
    const std::pair<double, double> cases[] = {
        {60, 30}, {30, 30}, {20, 20}, {5, 5}, {3, 5}, {0, 5}, {-10, 5},
    };
    for (const auto& [startFromNow, lasts] : cases) {
        SCOPED_TRACE(startFromNow);
        const Meeting meeting =
            sampleMeeting(QStringLiteral("id"), now + startFromNow, now + startFromNow + 600);
        // Exact equality is fine here, as whole seconds of this size are represented exactly in a
        // double.
        EXPECT_EQ(AlertPolicy::snoozeUntil(now, meeting), now + lasts);
    }
}

TEST(AlertRecordJson, RoundTripsAndDecodesByTheTypeRules) {
    AlertRecord record;
    record.acknowledged = true;
    // The fractions .5 and .25 are exact in binary, so the decoded record can be compared without
    // a tolerance.
    record.snoozedUntil = 1700000030.5;
    record.shownAt = 1700000000.25;
    record.phoneSent = true;
    record.receipt = QStringLiteral("r3c31pt");
    EXPECT_EQ(AlertRecord::fromJson(record.toJson()), record);
    EXPECT_EQ(AlertRecord::fromJson(AlertRecord().toJson()), AlertRecord());
    // A record without a receipt leaves the key out instead of writing null, though decoding
    // accepts either.
    EXPECT_FALSE(AlertRecord().toJson().contains(QStringLiteral("receipt")));

    struct Case {
        const char* json;
        bool decodes;
    };
    // A missing `shownAt`, text in place of a boolean and a numeric receipt are each refused,
    // while the unknown key `other` is ignored.
    const Case cases[] = {
        {R"({"acknowledged":false,"snoozedUntil":0,"shownAt":0,"phoneSent":false})", true},
        {R"({"acknowledged":false,"snoozedUntil":0,"shownAt":0,"phoneSent":false,
             "receipt":null,"other":1})",
         true},
        {R"({"acknowledged":false,"snoozedUntil":0,"phoneSent":false})", false},
        {R"({"acknowledged":"yes","snoozedUntil":0,"shownAt":0,"phoneSent":false})", false},
        {R"({"acknowledged":false,"snoozedUntil":0,"shownAt":0,"phoneSent":false,
             "receipt":7})",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QJsonDocument document = QJsonDocument::fromJson(c.json);
        // Guards the row itself: malformed JSON would give an empty object, and a row expecting
        // refusal could then pass for the wrong reason.
        ASSERT_TRUE(document.isObject());
        const std::optional<AlertRecord> decoded = AlertRecord::fromJson(document.object());
        EXPECT_EQ(decoded.has_value(), c.decodes);
        if (decoded) {
            // Of the rows that decode, one omits the receipt and one has it null; both must read
            // as no receipt.
            EXPECT_EQ(decoded->receipt, std::nullopt);
        }
    }
    EXPECT_EQ(AlertRecord::fromJson(QJsonValue(true)), std::nullopt);
}

} // namespace
