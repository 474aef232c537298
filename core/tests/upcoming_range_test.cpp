/*
 * Checks that a stored look-ahead is kept or replaced by the default.
 */
#include "core/upcoming_range.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(UpcomingRange, OnlyTheOfferedRangesStandAnythingElseReadsAsAWeek) {
    struct Case {
        int stored;
        int read;
    };
    const Case cases[] = {
        {24, 24},   {168, 168}, {336, 336},
        {0, 168},   {-24, 168}, {48, 168},
        {167, 168}, {337, 168}, {std::numeric_limits<int>::max(), 168},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(UpcomingRange::orDefault(c.stored), c.read);
        // Comparing the two columns works for 168 as well, because the default is itself an
        // offered range.
        EXPECT_EQ(UpcomingRange::offered(c.stored), c.read == c.stored);
    }
}

} // namespace
