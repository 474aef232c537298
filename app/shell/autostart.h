#pragma once

#include <QByteArray>
#include <QString>

// Hourward's own start at login when no systemd user unit is installed: an XDG autostart entry
// ("<agentLabel>.desktop" in the autostart folder of the user's configuration folder), which every
// freedesktop session starts at login. Having the entry is being registered; removing it
// unregisters.
namespace Autostart {

// $XDG_CONFIG_HOME/autostart/dev.hourward.hourward-app.desktop (~/.config without the variable).
[[nodiscard]] QString entryPath();

// The entry that starts `executable` (an absolute path) at login, in the background: the window
// opening at every login would be in the way.
[[nodiscard]] QByteArray entry(const QString& executable);

// Writes the entry for `executable` whole (a session reading the folder meanwhile sees the old
// entry or the new one), creating the folder when needed. False when it cannot be written.
[[nodiscard]] bool add(const QString& executable);

// Removes the entry. True when no entry remains, also when there was none.
[[nodiscard]] bool remove();

} // namespace Autostart
