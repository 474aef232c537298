/*
 * Starts a program with fork and execve, puts a pipe on each of its standard streams and serves
 * all three from one poll loop, so that neither side gets stuck on a full pipe. The parent first
 * closes the ends that belong to the child, then loops until its own ends are closed or the
 * deadline passes, and last reaps the child with wait4, which yields both status and resource use.
 * Pipe owns its descriptors, so ends still open after an early break are closed on return.
 */
#include "agendafetch/tests/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <tuple>

namespace agendafetch::testing {

namespace {

// An end that is closed holds -1. That makes a second close harmless, and poll ignores negative
// descriptors, so closed ends can stay in its array.
struct Pipe {
    int read = -1;
    int write = -1;

    Pipe() {
        int ends[2];
        // The flag keeps these descriptors out of the executed program, while the copies dup2
        // makes do not inherit it. Otherwise the child would hold the write end of its own input
        // and never see end of file.
        if (pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        read = ends[0];
        write = ends[1];
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    void close_read() {
        if (read >= 0) {
            ::close(read);
            read = -1;
        }
    }
    void close_write() {
        if (write >= 0) {
            ::close(write);
            write = -1;
        }
    }
};

// The result borrows its pointers, so the strings must outlive it unchanged. The null at the end
// is the terminator execve needs.
std::vector<char*> c_strings(const std::vector<std::string>& strings) {
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (const std::string& s : strings) {
        result.push_back(const_cast<char*>(s.c_str()));
    }
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildResult run_child(const ChildRun& run) {
    Pipe input;
    Pipe output;
    Pipe error;
    std::vector<std::string> argumentStrings{run.program};
    argumentStrings.insert(argumentStrings.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> arguments = c_strings(argumentStrings);
    std::vector<char*> environment = c_strings(run.environment);

    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork");
    }
    if (child == 0) {
        dup2(input.read, STDIN_FILENO);
        dup2(output.write, STDOUT_FILENO);
        dup2(error.write, STDERR_FILENO);
        execve(run.program.c_str(), arguments.data(), environment.data());
        // Reached when execve fails. _exit skips the exit handlers and buffered output inherited
        // from the parent, and the caller sees status 127.
        _exit(127);
    }
    input.close_read();
    // While the parent held a write end, its reads would never reach end of file.
    output.close_write();
    error.close_write();
    if (run.closeOutput) {
        output.close_read();
    }

    // Feed standard input without letting a child that does not read block us.
    signal(SIGPIPE, SIG_IGN);
    // Writable means there is some room, not room for everything; a blocking write of a large
    // input could still stall the loop.
    fcntl(input.write, F_SETFL, O_NONBLOCK);
    std::size_t fed = 0;
    ChildResult result;
    const auto deadline = started + std::chrono::duration<double>(run.timeoutSeconds);
    std::array<char, 65536> buffer{};
    while (output.read >= 0 || error.read >= 0 || input.write >= 0) {
        // Closing is how the child learns that its input has ended. Empty input closes on the
        // first pass, and the loop condition is tested again because this may have been the last
        // open end.
        if (input.write >= 0 && fed == run.input.size()) {
            input.close_write();
            continue;
        }
        pollfd fds[3] = {
            {input.write, POLLOUT, 0}, {output.read, POLLIN, 0}, {error.read, POLLIN, 0}};
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            kill(child, SIGKILL);
            result.timedOut = true;
            break;
        }
        if (poll(fds, 3, static_cast<int>(remaining.count())) < 0 && errno != EINTR) {
            break;
        }
        if (input.write >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t written =
                ::write(input.write, run.input.data() + fed, run.input.size() - fed);
            if (written > 0) {
                fed += static_cast<std::size_t>(written);
            } else if (errno != EAGAIN) {
                input.close_write();
            }
        }
        for (auto [fd, target, stream] : {std::tuple{fds[1], &result.output, &output},
                                          std::tuple{fds[2], &result.error, &error}}) {
            // A hang-up also leads to a read, so bytes left in the pipe are collected before a
            // count of 0 closes the end.
            if (stream->read >= 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t count = ::read(stream->read, buffer.data(), buffer.size());
                if (count > 0) {
                    target->append(buffer.data(), static_cast<std::size_t>(count));
                } else {
                    stream->close_read();
                }
            }
        }
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // User and system time are added: 1 s and 200000 us plus 0 s and 300000 us give 1.5.
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.peakResidentKilobytes = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // After a timeout the signal is our own SIGKILL, so it is reported as timedOut with status -1
    // and signal 0.
    result.signal = WIFSIGNALED(status) && !result.timedOut ? WTERMSIG(status) : 0;
    return result;
}

} // namespace agendafetch::testing
