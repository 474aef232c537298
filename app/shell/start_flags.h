#pragma once

#include <QLatin1StringView>

// The flags that start the application rather than a command-line mode.
namespace StartFlags {

// Sample data only: nothing is read, saved or sent.
inline constexpr QLatin1StringView preview{"--preview"};
// The window opens and shows a sample screen alert once its content is up.
inline constexpr QLatin1StringView previewOverlay{"--preview-overlay"};
// Started by the login entry or the systemd unit: the tray only, no window until asked.
inline constexpr QLatin1StringView background{"--background"};

} // namespace StartFlags
