#include "core/clock.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

TEST(Clock, SystemClockCountsSecondsSince1970) {
    const SystemClock clock;
    const double before = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
    const double now = clock.now();
    const double after = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
    EXPECT_GE(now, before - 0.001);
    EXPECT_LE(now, after + 0.001);
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    ManualClock clock(1700000000);
    clock.advance(1.5);
    EXPECT_EQ(clock.now(), 1700000001.5);
    clock.set(42);
    EXPECT_EQ(clock.now(), 42);
}

} // namespace
