#pragma once

#include <string>
#include <vector>

namespace agendafetch::testing {

struct ChildResult {
    // The exit status, or -1 when the child did not exit normally (it was killed at the deadline
    // or by a signal).
    int status = -1;
    // The signal that ended the child, 0 when it exited or was killed at the deadline.
    int signal = 0;
    std::string output;
    std::string error;
    double wallSeconds = 0;
    // User and system time of the child.
    double cpuSeconds = 0;
    long peakResidentKilobytes = 0;
    bool timedOut = false;
};

struct ChildRun {
    std::string program;
    std::vector<std::string> arguments;
    // The whole environment of the child, "NAME=value" each.
    std::vector<std::string> environment;
    std::string input;
    // Standard output is closed before the child writes, as a reader that stopped listening.
    bool closeOutput = false;
    // The child is killed when it runs longer.
    double timeoutSeconds = 30;
};

// Runs a program with pipes for its three streams, feeds and closes standard input, collects its
// output until it exits and reports its resource use.
[[nodiscard]] ChildResult run_child(const ChildRun& run);

} // namespace agendafetch::testing
