#pragma once

#include "app/model/login_item.h"

// Start at login on this desktop: the agent is the systemd user unit (LaunchSupervisor), the
// application's own registration is its autostart entry for the running program (Autostart).
class SystemLoginItem final : public LoginItem {
public:
    [[nodiscard]] bool agentInstalled() const override;
    [[nodiscard]] bool registerAtLogin() override;
    // The autostart entry exists or the unit is installed.
    [[nodiscard]] bool startsAtLogin() const override;
    // Removes the entry and turns the unit off (`systemctl --user disable`).
    [[nodiscard]] bool unregisterAtLogin() override;
};
