/*
 * Checks which push stage is due for a meeting, and when a failed push or a receipt poll may come
 * round again. The functions get the clock, the number of pushes sent and the acknowledgement as
 * arguments, so each expectation stands alone and needs no earlier call.
 */
#include "core/phone_cadence.h"

#include "test_meetings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double now = 1700000000;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The 1800 seconds of length keep a meeting that began three minutes ago running for another 1620,
// so the rows with a negative offset turn on the start and not on the end.
Meeting startingIn(double seconds) {
    return sampleMeeting(QStringLiteral("id"), now + seconds, now + seconds + 1800);
}

TEST(PhoneCadence, TheServersTwoStagesEachPushOnceAndALateSenderOnlyOnce) {
    // The expected value is a zero-based stage index, while `sent` is a count: after one push,
    // index 1 is next. With nothing sent at 120 seconds the answer is already 1, so the first
    // stage is skipped and not sent late.
    const struct {
        const char* name;
        double startFromNow;
        qsizetype sent;
        bool acknowledged = false;
        std::optional<qsizetype> expected;
    } cases[] = {
        {"eleven minutes ahead", 660, 0, false, std::nullopt},
        {"ten minutes ahead", 600, 0, false, 0},
        {"five minutes ahead, first sent", 300, 1, false, std::nullopt},
        {"two minutes ahead, first sent", 120, 1, false, 1},
        {"two minutes ahead, nothing sent: one push, not two", 120, 0, false, 1},
        {"both sent", 60, 2, false, std::nullopt},
        {"acknowledged", 300, 0, true, std::nullopt},
        {"began three minutes ago", -180, 1, false, std::nullopt},
        {"began a minute ago, first sent", -60, 1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PhoneCadence::dueStage(startingIn(c.startFromNow), now, c.acknowledged, c.sent,
                                         PhoneCadence::serverStages),
                  c.expected);
    }
}

TEST(PhoneCadence, TheDesktopsOneStageAndNaNs) {
    EXPECT_EQ(PhoneCadence::dueStage(startingIn(121), now, false, 0, PhoneCadence::desktopStages),
              std::nullopt);
    EXPECT_EQ(PhoneCadence::dueStage(startingIn(120), now, false, 0, PhoneCadence::desktopStages),
              0);
    EXPECT_EQ(PhoneCadence::dueStage(startingIn(60), now, false, 1, PhoneCadence::desktopStages),
              std::nullopt);
    // Here the clock is NaN, not the meeting's start. Ordered comparisons with NaN are false, so a
    // check written the wrong way round could let a push through.
    EXPECT_EQ(PhoneCadence::dueStage(startingIn(60), nan, false, 0, PhoneCadence::desktopStages),
              std::nullopt);
    Meeting cancelled = startingIn(60);
    cancelled.cancelled = true;
    EXPECT_EQ(PhoneCadence::dueStage(cancelled, now, false, 0, PhoneCadence::serverStages),
              std::nullopt);
}

TEST(PhoneCadence, RetriesAfterThirtySecondsUnlessPushoverRefused) {
    EXPECT_EQ(PhoneCadence::retryAfter(now, false), now + 30);
    // Infinity serves as "never retry": no finite clock reaches it.
    EXPECT_TRUE(std::isinf(PhoneCadence::retryAfter(now, true)));
    // Exactly 15 seconds after the last poll is still too early; 15.5 is enough.
    EXPECT_FALSE(PhoneCadence::receiptsDue(now - 15, now));
    EXPECT_TRUE(PhoneCadence::receiptsDue(now - 15.5, now));
    // Before the first poll every receipt is due.
    EXPECT_TRUE(PhoneCadence::receiptsDue(-std::numeric_limits<double>::infinity(), now));
}

} // namespace
