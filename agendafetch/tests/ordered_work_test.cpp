/*
 * Runs run_in_order over a counting source and checks what reaches the consumer. Items come from
 * Counter, go through a produce callback that may run on helper threads, and end in a consume
 * callback that records them. Since each item is its own index, a lost, repeated or misplaced
 * result shows up as a wrong number. The failure tests throw from each of the three callbacks in
 * turn, then check how far consuming or fetching got.
 */
#include "agendafetch/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <vector>

namespace agendafetch {
namespace {

// Work of uneven length, so helpers finish out of order.
std::size_t uneven_work(std::size_t index) {
    // volatile keeps the compiler from dropping the loop. Index 7 does no steps, while index 6
    // does 120,000, so later items can overtake earlier ones.
    volatile std::size_t sum = 0;
    for (std::size_t step = 0; step < (index % 7) * 20'000; ++step) {
        sum = sum + step;
    }
    return index;
}

// Hands out 0, 1, 2, … below `count`, and checks that no two fetches overlap.
class Counter {
public:
    // The default failAt lies beyond every count used here, so such a counter never throws.
    explicit Counter(std::size_t count, std::size_t failAt = SIZE_MAX)
        : m_count(count), m_failAt(failAt) {}

    bool operator()(std::size_t& index) {
        // exchange returns the old value, so true means another call is still before the reset
        // below. m_next is a plain integer and relies on fetches not overlapping.
        EXPECT_FALSE(m_busy.exchange(true)) << "fetches overlap";
        const std::size_t next = m_next++;
        m_busy = false;
        // m_next has already moved on and m_busy is clear, so a throwing call still counts as
        // fetched and does not make a later one look like an overlap.
        if (next == m_failAt) {
            throw std::runtime_error("unreadable item");
        }
        index = next;
        return next < m_count;
    }

    [[nodiscard]] std::size_t fetched() const { return m_next; }

private:
    std::size_t m_count;
    std::size_t m_failAt;
    std::size_t m_next = 0;
    std::atomic<bool> m_busy{false};
};

// Threads besides the calling one, and items taken at a time (more than the lookahead holds, too).
struct Split {
    unsigned helpers;
    std::size_t batch;
};
constexpr Split kSplits[] = {{0, 1}, {1, 1}, {3, 1}, {0, 3}, {1, 3}, {3, 3}, {3, 40}};

TEST(RunInOrder, HandsEveryResultOverOnceAndInOrder) {
    for (const auto [helpers, batch] : kSplits) {
        SCOPED_TRACE(testing::Message() << helpers << " helpers, batches of " << batch);
        constexpr std::size_t count = 500;
        // Atomic because several helpers may count at once; consumed is a plain vector, so
        // consumer calls must not overlap.
        std::vector<std::atomic<int>> produced(count);
        std::vector<std::size_t> consumed;
        Counter counter(count);
        run_in_order<std::size_t, std::size_t>(
            std::ref(counter), helpers, 4, batch,
            [&](const std::size_t& index) {
                ++produced[index];
                return uneven_work(index);
            },
            [&](std::size_t result) { consumed.push_back(result); });
        ASSERT_EQ(consumed.size(), count);
        for (std::size_t index = 0; index < count; ++index) {
            EXPECT_EQ(consumed[index], index);
            EXPECT_EQ(produced[index].load(), 1) << index;
        }
    }
}

TEST(RunInOrder, AFailingConsumerStopsTheHelpersWithinTheLookahead) {
    for (const std::size_t batch : {1U, 3U, 8U}) {
        SCOPED_TRACE(batch);
        constexpr std::size_t count = 10'000;
        constexpr std::size_t lookahead = 8;
        Counter counter(count);
        // The extra parentheses keep the commas between template arguments from splitting the
        // macro's argument.
        EXPECT_THROW((run_in_order<std::size_t, std::size_t>(
                         std::ref(counter), 3, lookahead, batch,
                         [&](const std::size_t& index) { return uneven_work(index); },
                         [](std::size_t result) {
                             if (result == 100) {
                                 throw std::runtime_error("stop");
                             }
                         })),
                     std::runtime_error);
        // Results 0 to 100 make 101 items, and at most 8 more may be fetched ahead: 109, whatever
        // the batch size.
        EXPECT_LE(counter.fetched(), 101 + lookahead);
    }
}

TEST(RunInOrder, AFailedItemFailsInItsTurnWhicheverThreadMadeIt) {
    for (const auto [helpers, batch] : kSplits) {
        SCOPED_TRACE(testing::Message() << helpers << " helpers, batches of " << batch);
        std::vector<std::size_t> consumed;
        Counter counter(200);
        EXPECT_THROW((run_in_order<std::size_t, std::size_t>(
                         std::ref(counter), helpers, 16, batch,
                         [](const std::size_t& index) {
                             if (index == 50 || index == 120) {
                                 throw std::runtime_error("bad item");
                             }
                             return uneven_work(index);
                         },
                         [&](std::size_t result) { consumed.push_back(result); })),
                     std::runtime_error);
        // Both bad items throw alike, so the count tells them apart: stopping at 50 leaves 0 to 49
        // consumed.
        ASSERT_EQ(consumed.size(), 50U);
        EXPECT_EQ(consumed.back(), 49U);
    }
}

TEST(RunInOrder, AFailedFetchFailsInItsTurnAndEndsTheFetching) {
    for (const auto [helpers, batch] : kSplits) {
        SCOPED_TRACE(testing::Message() << helpers << " helpers, batches of " << batch);
        std::vector<std::size_t> consumed;
        Counter counter(200, 70);
        EXPECT_THROW((run_in_order<std::size_t, std::size_t>(
                         std::ref(counter), helpers, 16, batch,
                         [](const std::size_t& index) { return uneven_work(index); },
                         [&](std::size_t result) { consumed.push_back(result); })),
                     std::runtime_error);
        ASSERT_EQ(consumed.size(), 70U);
        EXPECT_EQ(consumed.back(), 69U);
        // 70 good fetches plus the one that threw; another fetch after the failure would give 72.
        EXPECT_EQ(counter.fetched(), 71U);
    }
}

TEST(RunInOrder, NothingToDoCallsNothing) {
    bool called = false;
    Counter counter(0);
    run_in_order<std::size_t, int>(
        std::ref(counter), 3, 4, 2,
        [&](const std::size_t&) {
            called = true;
            return 0;
        },
        [&](int) { called = true; });
    EXPECT_FALSE(called);
    // The single call is the one that returned false; no helper may ask again.
    EXPECT_EQ(counter.fetched(), 1U);
}

} // namespace
} // namespace agendafetch
