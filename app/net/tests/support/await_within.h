#pragma once

#include <QEventLoop>
#include <QTimer>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

// Runs a coroutine task on the test's event loop for at most `limit`. Gives its result, or records
// a test failure and gives nothing when the limit passes first (the task then finishes unobserved).
template <typename T>
std::optional<T> awaitWithin(QCoro::Task<T> task,
                             std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    struct State {
        std::optional<T> result;
        QEventLoop* loop = nullptr;
    };
    auto state = std::make_shared<State>();
    auto observe = [](QCoro::Task<T> task, std::shared_ptr<State> state) -> QCoro::Task<> {
        state->result.emplace(co_await std::move(task));
        if (state->loop)
            state->loop->quit();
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
