#pragma once

#include <QString>

// What the API asks of the rest of the server beyond the store: the scheduler's part.
class ApiActions {
public:
    virtual ~ApiActions() = default;
    // A computer acknowledged a meeting: stop the phone's repetitions of it now.
    virtual void acknowledgedByComputer(const QString& account, const QString& id) = 0;
    // Sends a test message to the account's phone; false when it has no Pushover credentials.
    [[nodiscard]] virtual bool sendTest(const QString& account) = 0;
    // The account's schedule, acknowledgments or credentials changed: look at it again now.
    virtual void scheduleChanged(const QString& account) = 0;
    // The scheduler runs and has looked at the schedule lately.
    [[nodiscard]] virtual bool schedulerHealthy() const = 0;
};
