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

// Works through the items that `fetch(input)` hands out, one by one into a thread's own `input`,
// until it returns false: computes `produce(input)` for each on the calling thread and up to
// `helpers` more, and calls `consume(result)` on the calling thread in the order of the items.
//
// `fetch` runs on one thread at a time and in item order, so it may step a cursor that is not
// thread-safe, and without the lock the others need, so they go on producing meanwhile. Each
// thread keeps one Input for all the items it takes, so buffers in it are reused. No item is
// fetched more than `lookahead` items ahead of `consume`, so the results waiting at any time stay
// few. What `fetch` or `produce` throws for an item is thrown on the calling thread in that item's
// turn, in place of handing it over (nothing is fetched after a failed fetch); when that happens or
// `consume` throws, the helpers finish the item they hold, stop, and the exception passes on. When
// no helper can be started, everything runs on the calling thread.
template <typename Input, typename Result, typename Fetch, typename Produce, typename Consume>
void run_in_order(Fetch fetch, unsigned helpers, std::size_t lookahead, Produce produce,
                  Consume consume) {
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr failure;
        bool ready = false;
    };
    struct Shared {
        std::mutex mutex;
        // The calling thread waits here for the item whose turn it is, or for a chance to fetch.
        std::condition_variable ready;
        // Helpers wait here for a chance to fetch.
        std::condition_variable room;
        // The items within the lookahead, item i at i modulo the lookahead.
        std::vector<Slot> slots;
        std::size_t claimed = 0;
        std::size_t consumed = 0;
        bool fetching = false;
        bool exhausted = false;
        bool stopping = false;

        [[nodiscard]] bool claimable() const {
            return !fetching && !exhausted && claimed < consumed + slots.size();
        }
        [[nodiscard]] Slot& slot(std::size_t index) { return slots[index % slots.size()]; }
    } shared;
    shared.slots.resize(std::max<std::size_t>(lookahead, 1));

    // Called with the lock held and claimable(): fetches the next item and, if there is one,
    // produces its result; the lock is let go meanwhile.
    auto take_one = [&shared, &fetch, &produce](std::unique_lock<std::mutex>& lock, Input& input) {
        shared.fetching = true;
        lock.unlock();
        bool fetched = false;
        std::exception_ptr failure;
        try {
            fetched = fetch(input);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        shared.fetching = false;
        if (!fetched) {
            shared.exhausted = true;
            if (failure) {
                Slot& failed = shared.slot(shared.claimed++);
                failed.failure = failure;
                failed.ready = true;
            }
            shared.room.notify_all();
            shared.ready.notify_one();
            return;
        }
        const std::size_t index = shared.claimed++;
        // The next fetch may start while this item is produced.
        shared.room.notify_one();
        shared.ready.notify_one();
        lock.unlock();
        Slot made;
        try {
            made.result.emplace(produce(input));
        } catch (...) {
            made.failure = std::current_exception();
        }
        made.ready = true;
        lock.lock();
        shared.slot(index) = std::move(made);
        shared.ready.notify_one();
    };

    auto help = [&shared, &take_one] {
        Input input{};
        std::unique_lock lock(shared.mutex);
        for (;;) {
            shared.room.wait(
                lock, [&] { return shared.stopping || shared.exhausted || shared.claimable(); });
            if (shared.stopping || shared.exhausted) {
                return;
            }
            take_one(lock, input);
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
    for (unsigned started = 0; started < helpers; ++started) {
        try {
            running.threads.emplace_back(help);
        } catch (const std::system_error&) {
            break;
        }
    }

    Input input{};
    for (std::size_t index = 0;; ++index) {
        std::unique_lock lock(shared.mutex);
        // While a helper finishes the item whose turn it is, this thread works ahead rather than
        // sleeping: waking up for every item would cost more than the items themselves.
        while (!shared.slot(index).ready) {
            if (shared.exhausted && index >= shared.claimed) {
                return;
            }
            if (shared.claimable()) {
                take_one(lock, input);
            } else {
                shared.ready.wait(lock);
            }
        }
        Slot slot = std::exchange(shared.slot(index), Slot());
        shared.consumed = index + 1;
        lock.unlock();
        shared.room.notify_all();
        if (slot.failure) {
            std::rethrow_exception(slot.failure);
        }
        consume(std::move(*slot.result));
    }
}

} // namespace agendafetch
