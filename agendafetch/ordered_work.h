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

// Works through the items that `fetch(input)` hands out, one by one into an Input of the thread
// that fetches, until it returns false: computes `produce(input)` for each on the calling thread
// and up to `helpers` more, and calls `consume(result)` on the calling thread in the order of the
// items.
//
// A thread takes up to `batch` consecutive items at a time: it fetches them one after another,
// produces their results and hands them over together, so the threads meet once a batch rather
// than once an item (with eight threads, meeting per item cost more time in the kernel's futex
// wake-ups than the items themselves). `fetch` runs on one thread at a time and in item order, so
// it may step a cursor that is not thread-safe, and without the lock the others need, so they go
// on producing meanwhile. Each thread keeps `batch` Inputs for all the items it takes, so buffers
// in them are reused. No item is fetched more than `lookahead` items ahead of the last one
// consumed, so the results waiting at any time stay few. What `fetch` or `produce` throws for an
// item is thrown on the calling thread in that item's turn, in place of handing it over (nothing
// is fetched after a failed fetch); when that happens or `consume` throws, the helpers finish the
// batch they hold, stop, and the exception passes on. When no helper can be started, everything
// runs on the calling thread.
template <typename Input, typename Result, typename Fetch, typename Produce, typename Consume>
void run_in_order(Fetch fetch, unsigned helpers, std::size_t lookahead, std::size_t batch,
                  Produce produce, Consume consume) {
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
        std::size_t batch = 1;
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
    shared.batch = std::clamp<std::size_t>(batch, 1, shared.slots.size());

    // A thread's own Inputs and the results it made for its batch, kept from batch to batch and
    // made before the thread takes its first batch, so that taking one allocates nothing.
    struct Hands {
        explicit Hands(std::size_t batch) : inputs(batch), made(batch) {}
        std::vector<Input> inputs;
        std::vector<Slot> made;
    };

    // Called with the lock held and claimable(): fetches the next items and produces their
    // results; the lock is let go meanwhile.
    auto take_batch = [&shared, &fetch, &produce](std::unique_lock<std::mutex>& lock,
                                                  Hands& hands) {
        const std::size_t first = shared.claimed;
        const std::size_t wanted =
            std::min(shared.batch, shared.consumed + shared.slots.size() - first);
        shared.fetching = true;
        lock.unlock();
        std::size_t fetched = 0;
        bool more = true;
        std::exception_ptr failure;
        try {
            while (fetched < wanted && (more = fetch(hands.inputs[fetched]))) {
                ++fetched;
            }
        } catch (...) {
            more = false;
            failure = std::current_exception();
        }
        lock.lock();
        shared.fetching = false;
        shared.claimed = first + fetched;
        if (!more) {
            shared.exhausted = true;
            if (failure) {
                Slot& failed = shared.slot(shared.claimed++);
                failed.failure = failure;
                failed.ready = true;
            }
            shared.room.notify_all();
            shared.ready.notify_one();
        } else {
            // The next fetch may start while these items are produced.
            shared.room.notify_one();
        }
        if (fetched == 0) {
            return;
        }
        lock.unlock();
        for (std::size_t index = 0; index < fetched; ++index) {
            Slot& made = hands.made[index];
            try {
                made.result.emplace(produce(hands.inputs[index]));
            } catch (...) {
                made.failure = std::current_exception();
            }
            made.ready = true;
        }
        lock.lock();
        for (std::size_t index = 0; index < fetched; ++index) {
            shared.slot(first + index) = std::exchange(hands.made[index], Slot());
        }
        shared.ready.notify_one();
    };

    auto help = [&shared, &take_batch] {
        Hands hands(shared.batch);
        std::unique_lock lock(shared.mutex);
        for (;;) {
            shared.room.wait(
                lock, [&] { return shared.stopping || shared.exhausted || shared.claimable(); });
            if (shared.stopping || shared.exhausted) {
                return;
            }
            take_batch(lock, hands);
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

    Hands hands(shared.batch);
    std::vector<Slot> turn;
    turn.reserve(shared.slots.size());
    for (std::size_t index = 0;;) {
        std::unique_lock lock(shared.mutex);
        // Everything before `index` has been consumed: its room goes to the next fetches.
        if (shared.consumed != index) {
            shared.consumed = index;
            // One is enough: a helper that fetches wakes the next when it is done.
            shared.room.notify_one();
        }
        // While a helper finishes the item whose turn it is, this thread works ahead rather than
        // sleeping: waking up for every item would cost more than the items themselves.
        while (!shared.slot(index).ready) {
            if (shared.exhausted && index >= shared.claimed) {
                return;
            }
            if (shared.claimable()) {
                take_batch(lock, hands);
            } else {
                shared.ready.wait(lock);
            }
        }
        // Every result that is ready in order is taken at once, and consumed without the lock.
        turn.clear();
        while (index + turn.size() < shared.claimed && shared.slot(index + turn.size()).ready) {
            turn.push_back(std::exchange(shared.slot(index + turn.size()), Slot()));
        }
        lock.unlock();
        for (Slot& slot : turn) {
            ++index;
            if (slot.failure) {
                std::rethrow_exception(slot.failure);
            }
            consume(std::move(*slot.result));
        }
    }
}

} // namespace agendafetch
