#pragma once

// Waits in tests, every one of them bounded: a test that waits for something that never comes
// fails after its limit instead of hanging the run.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Runs the event loop until `done` holds; false when `limit` passes first.
inline bool runUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets the event loop run for `span`, for checks that something does not happen.
inline void runFor(std::chrono::milliseconds span) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs a coroutine task on the test's event loop for at most `limit`. Gives its result, or records
// a test failure and gives nothing when the limit passes first (the task then finishes unobserved:
// what it finishes into is shared with it, so nothing it writes outlives the test's frame).
template <typename T>
std::optional<T> awaitWithin(QCoro::Task<T> task,
                             std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    struct State {
        std::optional<T> result;
        QEventLoop* loop = nullptr;
    };
    auto state = std::make_shared<State>();
    auto observe = [](QCoro::Task<T> awaited, std::shared_ptr<State> shared) -> QCoro::Task<> {
        shared->result.emplace(co_await std::move(awaited));
        if (shared->loop)
            shared->loop->quit();
    };
    QCoro::Task<> observer = observe(std::move(task), state);
    if (!state->result) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->result)
        ADD_FAILURE() << "the task did not finish within " << limit.count() << " ms";
    return std::move(state->result);
}

// Waits until `condition` holds, recording a test failure when `limit` passes first.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    if (QTest::qWaitFor(condition, int(limit.count())))
        return true;
    ADD_FAILURE() << "the condition did not hold within " << limit.count() << " ms";
    return false;
}

// Runs a task without a result to its end, recording a test failure when `limit` passes first.
inline bool finish(QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto done = std::make_shared<bool>(false);
    auto observe = [](QCoro::Task<> awaited, std::shared_ptr<bool> finished) -> QCoro::Task<> {
        co_await std::move(awaited);
        *finished = true;
    };
    observe(std::move(task), done);
    return eventually([done] { return *done; }, limit);
}
