// The stop signals reach the event loop as one Qt signal, and the handler leaves the interrupted
// code's errno as it was.
#include "app/shell/termination_signals.h"

#include "testing/bounded_wait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

TEST(TerminationSignals, EachStopSignalReachesTheEventLoop) {
    TerminationSignals signals;
    int received = 0;
    QObject::connect(&signals, &TerminationSignals::received, [&] { ++received; });
    // SIGHUP: the terminal the program was started from closed, or the session's leader ended.
    for (const int stop : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(stop);
        const int before = received;
        ASSERT_EQ(::raise(stop), 0);
        EXPECT_TRUE(eventually([&] { return received > before; }));
    }
}

// A signal lands between any two instructions, also between a failed call and the reading of its
// errno; the handler's own failing write (the wake-up socket full) must not show there.
TEST(TerminationSignals, TheHandlerLeavesErrnoAsItWas) {
    TerminationSignals signals;
    for (int n = 0; n < 100000; ++n) {
        errno = EDOM;
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(errno, EDOM) << "after " << n << " signals";
    }
}

} // namespace
