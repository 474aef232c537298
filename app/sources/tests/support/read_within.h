#pragma once

#include "app/sources/fantastical_reader.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <optional>
#include <ostream>

// Runs a read on a real event loop and gives its result, or nothing when it did not finish within
// `limit`; an unfinished read is dropped, which also ends its child process.
inline std::optional<FantasticalReader::ReadResult>
readWithin(QCoro::Task<FantasticalReader::ReadResult> task, std::chrono::milliseconds limit) {
    std::optional<FantasticalReader::ReadResult> result;
    QEventLoop loop;
    auto collect = [&]() -> QCoro::Task<> {
        result.emplace(co_await task);
        loop.quit();
    };
    QCoro::Task<> collector = collect();
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    if (!result)
        loop.exec();
    return result;
}

// The classified failure of a read, if that is how it ended.
inline std::optional<FantasticalReadError> readError(const FantasticalReader::ReadResult& result) {
    if (result.ok())
        return std::nullopt;
    if (const auto* error = std::get_if<FantasticalReadError>(&result.error()))
        return *error;
    return std::nullopt;
}

inline void PrintTo(FantasticalReadError error, std::ostream* out) {
    *out << message(error).toStdString();
}
