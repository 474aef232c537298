#pragma once

#include <QString>

// What a window without a tray tells the user, for the desktop in use: where the tray icon comes
// from there, and what to do meanwhile.
namespace TrayAdvice {

// The no-tray line for a desktop named as XDG_CURRENT_DESKTOP names it ("GNOME", "KDE",
// "sway", or a colon-separated list such as "ubuntu:GNOME").
[[nodiscard]] QString noTrayLine(const QString& currentDesktop);

// The notification a background start without a tray sends, so that Hourward is not running
// unseen.
inline const QString runningSummary = QStringLiteral("Hourward is running");
inline const QString runningBody = QStringLiteral(
    "Meeting alerts will cover your screen. This desktop has no system tray: open Hourward from "
    "your applications to see your meetings or quit.");

} // namespace TrayAdvice
