#pragma once

// Starting at login. Two mechanisms exist side by side: a service-manager agent installed outside
// the application (preferred: it also restarts after a crash), and the application's own login
// item, registered only when no agent is installed.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // The agent's unit file exists.
    [[nodiscard]] virtual bool agentInstalled() const = 0;
    // Registers the application to start at login; false when that is refused.
    [[nodiscard]] virtual bool registerAtLogin() = 0;
    // Whether the application starts at login now, by either mechanism.
    [[nodiscard]] virtual bool startsAtLogin() const = 0;
    // Stops it starting at login by either mechanism; false when it still would.
    [[nodiscard]] virtual bool unregisterAtLogin() = 0;
};
