#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Exactly one copy of Hourward should run, and it should come back after a log-in or a crash. The
// preferred way is a systemd user unit installed by the user (it starts the application with the
// graphical session and restarts it after an abnormal exit). A copy started some other way — from
// the application menu, a terminal, an autostart entry — hands over to the unit's copy at start.
// Nothing here writes, edits or removes the unit; it is only looked for and asked about.
namespace LaunchSupervisor {

// The unit's name without its ".service" suffix, also the name of the autostart entry.
inline constexpr QLatin1StringView agentLabel{"dev.hourward.hourward-app"};

// "<agentLabel>.service".
[[nodiscard]] QString unitName();

// Where the user installs the unit: "systemd/user/<agentLabel>.service" in the user's
// configuration folder ($XDG_CONFIG_HOME, or ~/.config).
[[nodiscard]] QString unitPath();

// Whether the user has the unit: its file in their own unit folder, or the unit turned on for them
// (`systemctl --user enable`) or for every user (`systemctl --global enable`) wherever its file
// lives, as a package installs it in the system's unit folder.
[[nodiscard]] bool agentInstalled();

// What one run of `systemctl --user` gave.
struct ToolResult {
    // Its exit status; -1 when it could not be started, did not exit normally or did not finish
    // within its time limit.
    qint32 status = -1;
    // Its standard output; empty when that is not UTF-8.
    QString output;

    bool operator==(const ToolResult&) const = default;
};

// Runs `systemctl --user <arguments>` (systemctl as found on PATH) and waits for it, at most 30
// seconds. Its standard error goes to the null device. Called only at start-up, before any window
// exists, so blocking is acceptable.
[[nodiscard]] ToolResult run(const QStringList& arguments);

// Whether this process must end because the unit's copy takes over. Never with "--preview" among
// `arguments`, without the unit file, or when the user's service manager does not have the unit
// loaded; never when this process is the unit's main process. Otherwise the unit is started (a
// no-op when it already runs) and the hand-over happens exactly when that succeeds.
[[nodiscard]] bool redirectToRegisteredAgent(const QStringList& arguments);

} // namespace LaunchSupervisor
