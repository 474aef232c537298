#pragma once

// The tray application, started when no command-line mode applies and no systemd-managed copy
// takes over.
namespace HourwardApp {

// Runs the application until the user quits it, the session ends or a termination signal
// arrives; returns the process's exit status. A second start hands over to the copy that runs.
[[nodiscard]] int run(int& argc, char** argv);

} // namespace HourwardApp
