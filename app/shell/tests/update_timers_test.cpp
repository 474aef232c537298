#include "app/shell/update_timers.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(QtUpdateTimers, RepeatUntilDroppedEvenFromTheirOwnCallback) {
    QtUpdateTimers timers;
    int fired = 0;
    std::unique_ptr<UpdateTimer> timer;
    timer = timers.repeat(20ms, [&] {
        // The manager drops the timer from inside its callback once the action may run.
        if (++fired == 3)
            timer.reset();
    });
    EXPECT_EQ(fired, 0) << "the first firing is one interval away";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == 3; }, 5000));
    QTest::qWait(150);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(timer, nullptr);
}

} // namespace
