// A helper started by the application never outlives it, also when the application ends while
// the helper is still being started.
#include "app/sources/child_lifetime.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>

namespace {

// Forks; the child runs `dieWithParent(expected)` and exits 0 if it is still alive afterwards.
int childStatus(pid_t expected) {
    const pid_t child = ::fork();
    if (child == 0) {
        dieWithParent(expected);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ChildLifetime, AChildWhoseParentIsAlreadyGoneEndsAtOnce) {
    EXPECT_EQ(childStatus(::getpid()), 0) << "the parent is alive: the child goes on";
    // As seen by a child whose parent ended between the fork and the request: the pid it was
    // given is no longer its parent's.
    EXPECT_EQ(childStatus(::getpid() + 100000), 127);
}

// The kernel's part: the parent ending kills the child that is still running.
TEST(ChildLifetime, AChildDiesWithItsParent) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t middle = ::fork();
    if (middle == 0) {
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child == 0) {
            dieWithParent(parent);
            ::close(pipeEnds[0]);
            // Holds the pipe's write end open for as long as it lives.
            ::pause();
            ::_exit(0);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    ::waitpid(middle, &status, 0);
    // The pipe reads end-of-file once the grandchild is gone; 30 s is a bound, not a timing.
    pollfd watched{pipeEnds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&watched, 1, 30000), 1) << "the child outlived its parent";
    char byte = 0;
    EXPECT_EQ(::read(pipeEnds[0], &byte, 1), 0);
    ::close(pipeEnds[0]);
}

} // namespace
