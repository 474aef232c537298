#include "agendafetch/command.h"
#include "agendafetch/failure.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool read_all(int descriptor, std::string& into) {
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count == 0) {
            return true;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(count));
    }
}

bool write_all(int descriptor, std::string_view data) {
    while (!data.empty()) {
        const ssize_t count = write(descriptor, data.data(), data.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

} // namespace

// Everything that reads the cache runs inside run_command, which turns any exception into a
// failure word; what is left here can only fail to allocate, which ends the run as a crash would.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    // A reader that stops listening must end the run with a failure word, not a signal.
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const agendafetch::CommandResult failed{
        1, {}, std::string(agendafetch::failure_word(agendafetch::Failure::readFailed)) + "\n"};
    std::string input;
    // Tests and benchmarks set the helper-thread count so that both ways of decoding stay covered.
    const std::optional<unsigned> helperThreads =
        agendafetch::helper_threads_from(std::getenv("AGENDAFETCH_HELPER_THREADS"));
    const auto toStandardOutput = [](std::string_view piece) {
        if (!write_all(STDOUT_FILENO, piece)) {
            throw std::runtime_error("standard output refused the snapshot");
        }
    };
    const agendafetch::CommandResult result =
        read_all(STDIN_FILENO, input) ? agendafetch::run_command(arguments, input, toStandardOutput,
                                                                 std::nullopt, helperThreads)
                                      : failed;
    (void)write_all(STDERR_FILENO, result.error);
    return result.status;
}
