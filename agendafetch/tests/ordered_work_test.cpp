#include "agendafetch/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace agendafetch {
namespace {

// Work of uneven length, so helpers finish out of order.
std::size_t uneven_work(std::size_t index) {
    volatile std::size_t sum = 0;
    for (std::size_t step = 0; step < (index % 7) * 20'000; ++step) {
        sum = sum + step;
    }
    return index;
}

TEST(RunInOrder, HandsEveryResultOverOnceAndInOrder) {
    for (const unsigned helpers : {0U, 1U, 3U}) {
        SCOPED_TRACE(helpers);
        constexpr std::size_t count = 500;
        std::vector<std::atomic<int>> produced(count);
        std::vector<std::size_t> consumed;
        run_in_order<std::size_t>(
            count, helpers, 4,
            [&](std::size_t index) {
                ++produced[index];
                return uneven_work(index);
            },
            [&](std::size_t, std::size_t result) { consumed.push_back(result); });
        ASSERT_EQ(consumed.size(), count);
        for (std::size_t index = 0; index < count; ++index) {
            EXPECT_EQ(consumed[index], index);
            EXPECT_EQ(produced[index].load(), 1) << index;
        }
    }
}

TEST(RunInOrder, AFailingConsumerStopsTheHelpersWithinTheLookahead) {
    constexpr std::size_t count = 10'000;
    constexpr std::size_t lookahead = 8;
    std::atomic<std::size_t> furthest{0};
    EXPECT_THROW(run_in_order<std::size_t>(
                     count, 3, lookahead,
                     [&](std::size_t index) {
                         std::size_t seen = furthest.load();
                         while (index > seen && !furthest.compare_exchange_weak(seen, index)) {
                         }
                         return uneven_work(index);
                     },
                     [](std::size_t, std::size_t result) {
                         if (result == 100) {
                             throw std::runtime_error("stop");
                         }
                     }),
                 std::runtime_error);
    EXPECT_LT(furthest.load(), 101 + lookahead);
}

TEST(RunInOrder, AFailedItemFailsInItsTurnWhicheverThreadMadeIt) {
    for (const unsigned helpers : {0U, 1U, 3U}) {
        SCOPED_TRACE(helpers);
        std::vector<std::size_t> consumed;
        EXPECT_THROW(run_in_order<std::size_t>(
                         200, helpers, 16,
                         [](std::size_t index) {
                             if (index == 50 || index == 120) {
                                 throw std::runtime_error("bad item");
                             }
                             return uneven_work(index);
                         },
                         [&](std::size_t, std::size_t result) { consumed.push_back(result); }),
                     std::runtime_error);
        ASSERT_EQ(consumed.size(), 50U);
        EXPECT_EQ(consumed.back(), 49U);
    }
}

TEST(RunInOrder, NothingToDoCallsNothing) {
    bool called = false;
    run_in_order<int>(
        0, 3, 4,
        [&](std::size_t) {
            called = true;
            return 0;
        },
        [&](std::size_t, int) { called = true; });
    EXPECT_FALSE(called);
}

} // namespace
} // namespace agendafetch
