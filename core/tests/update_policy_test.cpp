/*
 * Checks when update work has to wait, using meetings placed relative to a fixed clock and
 * acknowledgement records keyed by meeting id. The first test leaves out the lead and so covers
 * the default window; the second varies the lead alone.
 */
#include "core/update_policy.h"

#include "test_meetings.h"

#include <gtest/gtest.h>

namespace {

constexpr double now = 1700000000;

Meeting near(const char* id, double startFromNow, double endFromNow) {
    return sampleMeeting(QString::fromLatin1(id), now + startFromNow, now + endFromNow);
}

AlertRecord withAcknowledged(bool acknowledged) {
    AlertRecord record;
    record.acknowledged = acknowledged;
    return record;
}

TEST(UpdatePolicy, DefersForAnAlertOnScreenOrAnUnacknowledgedNearMeeting) {
    // Sixty seconds ahead and without a record, this meeting would defer updates if it were not
    // for the flag. The same holds for the all-day one, which is already running.
    Meeting cancelled = near("c", 60, 600);
    cancelled.cancelled = true;
    Meeting allDay = near("d", -60, 600);
    allDay.allDay = true;
    AlertRecord snoozed;
    // Only the snooze time is set. The policy reads `acknowledged` and nothing else from a record,
    // so a snoozed alert still holds updates back.
    snoozed.snoozedUntil = now + 30;

    struct Case {
        const char* name;
        QList<Meeting> meetings;
        QHash<QString, AlertRecord> records;
        bool overlayVisible;
        bool defers;
    };
    // With the default lead of 60 the window stays at 300 seconds, so 300 defers and 300.5 does
    // not. The end is inclusive: a meeting ending now still counts. The row with two meetings
    // makes sure that an acknowledged one does not end the search early.
    const Case cases[] = {
        {"alert on screen, no meetings", {}, {}, true, true},
        {"nothing at all", {}, {}, false, false},
        {"starts in exactly five minutes", {near("a", 300, 900)}, {}, false, true},
        {"starts in five minutes and a half second", {near("a", 300.5, 900)}, {}, false, false},
        {"ends now", {near("a", -1800, 0)}, {}, false, true},
        {"ended a second ago", {near("a", -1800, -1)}, {}, false, false},
        {"began an hour ago, runs another hour", {near("a", -3600, 3600)}, {}, false, true},
        {"began an hour ago, acknowledged",
         {near("a", -3600, 3600)},
         {{"a", withAcknowledged(true)}},
         false,
         false},
        {"record present but not acknowledged",
         {near("a", 60, 600)},
         {{"a", withAcknowledged(false)}},
         false,
         true},
        {"snoozed but not acknowledged", {near("a", 60, 600)}, {{"a", snoozed}}, false, true},
        {"cancelled and all-day never defer", {cancelled, allDay}, {}, false, false},
        {"acknowledged one, then one without a record",
         {near("a", 60, 600), near("b", 120, 600)},
         {{"a", withAcknowledged(true)}},
         false,
         true},
        {"far-off meeting", {near("a", 3600, 7200)}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdatePolicy::shouldDefer(c.meetings, c.records, c.overlayVisible, now),
                  c.defers);
    }
}

// A screen alert chosen to come ten minutes early holds updates for those ten minutes too.
TEST(UpdatePolicy, ALongerScreenLeadWidensTheWait) {
    // The window is the larger of 300 and the lead. A lead of 600 lets 301 and 600 defer but not
    // 601, while a lead of 180 leaves the window at 300, so 400 does not.
    const struct {
        double startsIn;
        double lead;
        bool defers;
    } cases[] = {{300, 60, true},  {301, 60, false},  {301, 600, true},
                 {600, 600, true}, {601, 600, false}, {400, 180, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(UpdatePolicy::shouldDefer({near("a", c.startsIn, 1800)}, {}, false, now, c.lead),
                  c.defers)
            << c.startsIn << " with a lead of " << c.lead;
    }
}

} // namespace
