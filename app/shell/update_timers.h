#pragma once

#include <chrono>
#include <functional>
#include <memory>

// One running repeating timer; destroying it stops it, also from inside its own callback.
class UpdateTimer {
public:
    virtual ~UpdateTimer() = default;
};

// Where the update manager schedules its retries, so tests can move time by hand.
class UpdateTimers {
public:
    virtual ~UpdateTimers() = default;

    // Calls `fire` every `interval`, the first time one interval from now.
    [[nodiscard]] virtual std::unique_ptr<UpdateTimer> repeat(std::chrono::milliseconds interval,
                                                              std::function<void()> fire) = 0;
};

// Timers of the Qt event loop of the calling thread.
class QtUpdateTimers final : public UpdateTimers {
public:
    [[nodiscard]] std::unique_ptr<UpdateTimer> repeat(std::chrono::milliseconds interval,
                                                      std::function<void()> fire) override;
};
