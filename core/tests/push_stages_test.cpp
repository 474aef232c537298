#include "core/push_stages.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PushStages, TheServerSendsTheLatestStageDueUnlessALaterOneIsNear) {
    const double start = 10'000;
    const struct {
        double before;
        std::optional<std::size_t> stage;
    } cases[] = {
        {601, std::nullopt}, // not yet
        {600, 0},            // ten minutes before
        {420, 0},            // missed, and the next is 5 minutes away
        {300, std::nullopt}, // missed, and the next is exactly 3 minutes away
        {200, std::nullopt},
        {120, 1}, // two minutes before
        {30, 1},  // missed, still before the start
        {0, std::nullopt},
        {-5, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PushStages::due(PushStages::server, start, start - c.before), c.stage)
            << c.before << " s before";
}

TEST(PushStages, TheDesktopHasOneStageAndNaNSendsNothing) {
    EXPECT_EQ(PushStages::due(PushStages::desktop, 1000, 880), 0u);
    EXPECT_EQ(PushStages::due(PushStages::desktop, 1000, 879), std::nullopt);
    EXPECT_EQ(PushStages::due(PushStages::server, std::nan(""), 0), std::nullopt);
}
