/*
 * Checks the functions that turn a meeting's start and the current time into what the takeover
 * view shows: whole seconds first, then the texts, the ring's share and the sizes. They work on
 * plain values, so limits can be tried here without loading a view. The title test measures text
 * with a QFont, which needs a QGuiApplication.
 */
#include "app/alert/takeover_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Rounding up keeps the countdown at 1 until the start itself: 0.2 s before gives 1, while 0.5 s
// after gives -0.5, which rounds up to 0.
TEST(TakeoverTextTest, SecondsUntilTheStartRoundUp) {
    const double start = 1'700'000'000;
    EXPECT_EQ(TakeoverText::secondsUntil(start, start - 60), 60);
    EXPECT_EQ(TakeoverText::secondsUntil(start, start - 0.2), 1);
    EXPECT_EQ(TakeoverText::secondsUntil(start, start), 0);
    EXPECT_EQ(TakeoverText::secondsUntil(start, start + 0.5), 0);
    EXPECT_EQ(TakeoverText::secondsUntil(start, start + 135), -135);
    // Converting a double this large to qint64 would be undefined behaviour, so the result is held
    // at the ends of the range.
    EXPECT_EQ(TakeoverText::secondsUntil(1e300, 0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(TakeoverText::secondsUntil(-1e300, 0), std::numeric_limits<qint64>::min());
}

TEST(TakeoverTextTest, CountdownTextsFollowTheSeconds) {
    struct Case {
        qint64 seconds;
        const char* clock;
        const char* caption;
        const char* headline;
        const char* dial;
        double progress;
    };
    const char* soon = "Your meeting starts in";
    const char* started = "Your meeting has started";
    // Minutes are not split into hours: 3725 = 62 × 60 + 5. Below 60 the minutes disappear, and
    // after the start whole minutes count, so 135 s gives 2. The last row has no positive
    // counterpart in qint64, so its minutes cannot come from simply negating it. Progress stays at
    // 1 from 60 s up and at 0 from the start on.
    const Case cases[] = {
        {3725, "62:05", "minutes", soon, "Starts in 3725 seconds", 1},
        {75, "1:15", "minutes", soon, "Starts in 75 seconds", 1},
        {60, "1:00", "minutes", soon, "Starts in 60 seconds", 1},
        {59, "59", "seconds", soon, "Starts in 59 seconds", 59.0 / 60},
        {30, "30", "seconds", soon, "Starts in 30 seconds", 0.5},
        {2, "2", "seconds", soon, "Starts in 2 seconds", 2.0 / 60},
        {1, "1", "second", soon, "Starts in 1 seconds", 1.0 / 60},
        {0, "Now", "just started", started, "The meeting has started", 0},
        {-59, "Now", "just started", started, "The meeting has started", 0},
        {-60, "Now", "started 1 min ago", started, "The meeting has started", 0},
        {-135, "Now", "started 2 min ago", started, "The meeting has started", 0},
        {std::numeric_limits<qint64>::min(), "Now", "started 153722867280912930 min ago", started,
         "The meeting has started", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TakeoverText::clock(c.seconds), c.clock);
        EXPECT_EQ(TakeoverText::caption(c.seconds), c.caption);
        EXPECT_EQ(TakeoverText::headline(c.seconds), c.headline);
        EXPECT_EQ(TakeoverText::dialLabel(c.seconds), c.dial);
        EXPECT_DOUBLE_EQ(TakeoverText::progress(c.seconds), c.progress);
    }
}

// 0.28 × 600 = 168 and 0.28 × 900 = 252. A height of 2000 would give 560 and is held at 320; 300
// would give 84 and is raised to 150.
TEST(TakeoverTextTest, DialIsTwentyEightPercentOfTheHeightWithinLimits) {
    EXPECT_DOUBLE_EQ(TakeoverText::dialSize(600), 168);
    EXPECT_DOUBLE_EQ(TakeoverText::dialSize(900), 252);
    EXPECT_DOUBLE_EQ(TakeoverText::dialSize(2000), 320);
    EXPECT_DOUBLE_EQ(TakeoverText::dialSize(300), 150);
}

TEST(TakeoverTextTest, TitleShrinksBeforeItIsTruncated) {
    const QFont serif("Noto Serif Display");
    EXPECT_DOUBLE_EQ(TakeoverText::fittedSize("Standup", serif, 1000, 44, 0.6, 3), 44);

    const QString longer =
        QString("Quarterly planning with the extended leadership team ").repeated(2);
    const double shrunk = TakeoverText::fittedSize(longer, serif, 600, 44, 0.6, 3);
    EXPECT_LT(shrunk, 44);
    EXPECT_GT(shrunk, 44 * 0.6);

    // Too long even at the smallest size, so the result stops at 44 × 0.6 = 26.4 instead of
    // shrinking further.
    const QString endless = QString("An agenda without end ").repeated(40);
    EXPECT_DOUBLE_EQ(TakeoverText::fittedSize(endless, serif, 600, 44, 0.6, 3), 44 * 0.6);
}

} // namespace
