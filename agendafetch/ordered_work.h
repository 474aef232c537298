#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace agendafetch {

// How many threads besides the calling one are worth starting on this machine.
[[nodiscard]] inline unsigned default_helper_threads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1U, 8U) - 1;
}

// Computes `produce(i)` for every i below `count`, on the calling thread and up to `helpers` more,
// and calls `consume(i, result)` on the calling thread in the order of i. No item is started
// more than `lookahead` items ahead of `consume`, so the results waiting at any time stay few.
// What `produce` throws for an item is thrown on the calling thread in that item's turn, in place
// of handing it over; when that happens or `consume` throws, the helpers finish the item they
// hold, stop, and the exception passes on. When no helper can be started, everything runs on the
// calling thread.
template <typename Result, typename Produce, typename Consume>
void run_in_order(std::size_t count, unsigned helpers, std::size_t lookahead, Produce produce,
                  Consume consume) {
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr failure;
        bool ready = false;
    };
    struct Shared {
        std::mutex mutex;
        // The calling thread waits here for the item whose turn it is.
        std::condition_variable ready;
        // Helpers wait here for room within the lookahead.
        std::condition_variable room;
        std::vector<Slot> slots;
        std::size_t claimed = 0;
        std::size_t consumed = 0;
        bool stopping = false;

        [[nodiscard]] bool claimable(std::size_t total, std::size_t ahead) const {
            return claimed < total && claimed < consumed + ahead;
        }
    } shared;
    shared.slots.resize(count);
    lookahead = std::max<std::size_t>(lookahead, 1);

    auto make = [&produce](std::size_t index) {
        Slot slot;
        try {
            slot.result.emplace(produce(index));
        } catch (...) {
            slot.failure = std::current_exception();
        }
        slot.ready = true;
        return slot;
    };

    auto help = [&shared, &make, count, lookahead] {
        std::unique_lock lock(shared.mutex);
        for (;;) {
            shared.room.wait(lock, [&] {
                return shared.stopping || shared.claimed >= count ||
                       shared.claimable(count, lookahead);
            });
            if (shared.stopping || shared.claimed >= count) {
                return;
            }
            const std::size_t index = shared.claimed++;
            lock.unlock();
            Slot slot = make(index);
            lock.lock();
            shared.slots[index] = std::move(slot);
            shared.ready.notify_one();
        }
    };

    // Stops and joins the helpers on every way out, the exceptional ones included.
    struct Helpers {
        Shared& shared;
        std::vector<std::thread> threads;
        ~Helpers() {
            {
                const std::lock_guard lock(shared.mutex);
                shared.stopping = true;
            }
            shared.room.notify_all();
            for (std::thread& thread : threads) {
                thread.join();
            }
        }
    } running{shared, {}};
    for (unsigned started = 0; started < helpers && count > 1; ++started) {
        try {
            running.threads.emplace_back(help);
        } catch (const std::system_error&) {
            break;
        }
    }

    for (std::size_t index = 0; index < count; ++index) {
        std::unique_lock lock(shared.mutex);
        // While a helper finishes the item whose turn it is, this thread works ahead rather than
        // sleeping: waking up for every item would cost more than the items themselves.
        while (!shared.slots[index].ready) {
            if (shared.claimable(count, lookahead)) {
                const std::size_t next = shared.claimed++;
                lock.unlock();
                Slot slot = make(next);
                lock.lock();
                shared.slots[next] = std::move(slot);
            } else {
                shared.ready.wait(lock, [&] { return shared.slots[index].ready; });
            }
        }
        Slot slot = std::exchange(shared.slots[index], Slot());
        shared.consumed = index + 1;
        lock.unlock();
        shared.room.notify_all();
        if (slot.failure) {
            std::rethrow_exception(slot.failure);
        }
        consume(index, std::move(*slot.result));
    }
}

} // namespace agendafetch
