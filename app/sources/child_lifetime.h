#pragma once

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

// Called in a child between fork and exec: the kernel kills the child when `parent` ends, so a
// helper never outlives the application (a quit, a crash, systemd stopping the unit). A parent
// that ended before the request took effect has already handed the child to another process; the
// child ends at once then, as the kernel would have ended it a moment later.
inline void dieWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
}
