#pragma once

#include "app/model/login_item.h"

// Start at login on this desktop: the agent is the systemd user unit (LaunchSupervisor), the
// application's own registration is its autostart entry for the running program (Autostart).
class SystemLoginItem final : public LoginItem {
public:
    [[nodiscard]] bool agentInstalled() const override;
    [[nodiscard]] bool registerAtLogin() override;
};
