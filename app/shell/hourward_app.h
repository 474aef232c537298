#pragma once

// The tray application, started when no command-line mode applies and no systemd-managed copy
// takes over.
namespace HourwardApp {

// Runs the application until the user quits it, the session ends or a termination signal
// arrives; returns the process's exit status. A second start hands over to the copy that runs.
[[nodiscard]] int run(int& argc, char** argv);

// For the short-lived copy a program without a display starts to try one: 0 when the display its
// environment names can be reached, 1 otherwise.
[[nodiscard]] int probeDisplay();

} // namespace HourwardApp
