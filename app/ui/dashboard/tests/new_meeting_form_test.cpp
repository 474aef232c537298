/*
 * Checks that the form's verdict matches NewMeetingRule for the same title, start, link and clock.
 * The first test runs a table of cases through both; the second moves the clock past a start that
 * was valid. Time enters through setNow, so results do not depend on when the tests run.
 */
#include "app/ui/dashboard/new_meeting_form.h"

#include <gtest/gtest.h>

namespace {

constexpr double now = 1'900'000'000;
// 1,209,600 seconds, which makes 1,901,209,600 the latest start accepted below.
constexpr double fortnight = 14 * 86'400;

// The sheet offers to save exactly what the model would store: the rows where the two once
// disagreed (a title typed with spaces around it, a start beyond 14 days) among plain ones.
TEST(NewMeetingFormTest, OffersToSaveWhatTheModelStores) {
    struct Case {
        const char* name;
        QString title;
        double start;
        QString link;
        bool valid;
    };
    // The third title is 1003 characters as typed and 1000 without its three outer spaces.
    const Case cases[] = {
        {"a plain title", "Standup", now + 60, "", true},
        {"spaces only", "   ", now + 60, "", false},
        {"1000 letters once trimmed", "  " + QString(1000, QLatin1Char('x')) + " ", now + 60, "",
         true},
        {"exactly 14 days ahead", "Standup", now + fortnight, "", true},
        {"14 days and a second ahead", "Standup", now + fortnight + 1, "", false},
        {"an unsafe link", "Standup", now + 60, "http://zoom.us/j/1", false},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since EXPECT lets the loop carry on.
        SCOPED_TRACE(c.name);
        NewMeetingForm form;
        form.setNow(now);
        form.setTitle(c.title);
        form.setStart(c.start);
        form.setLink(c.link);
        EXPECT_EQ(form.valid(), c.valid);
        // The rule gets the title untrimmed, and the form's default duration because no case sets
        // one.
        EXPECT_EQ(NewMeetingRule::accepts(c.title, c.start, form.duration(), c.link, now), c.valid);
    }
}

TEST(NewMeetingFormTest, TheFormFollowsTheClock) {
    NewMeetingForm form;
    form.setNow(now);
    form.setTitle("Standup");
    form.setStart(now + 60);
    EXPECT_TRUE(form.valid());
    EXPECT_FALSE(form.linkRejected());
    form.setLink("zoom.us/j/1");
    EXPECT_TRUE(form.linkRejected());
    form.setLink("");
    // The link is cleared first so that only the clock can explain the result: the start now lies
    // 60 seconds in the past.
    form.setNow(now + 120);
    EXPECT_FALSE(form.valid());
    EXPECT_EQ(form.duration(), 30);
    EXPECT_EQ(NewMeetingForm::durations(), (QList<int>{15, 30, 45, 60, 90, 120}));
}

} // namespace
