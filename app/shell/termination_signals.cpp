#include "app/shell/termination_signals.h"

#include <QLoggingCategory>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcShell, "hourward.shell")

// [0] is written by the handler, [1] read by the event loop. One pair per process.
int g_pair[2] = {-1, -1};

// The stop signals: systemd or the session ending (SIGTERM), Ctrl-C (SIGINT), the terminal the
// program was started from closing (SIGHUP).
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onTerminationSignal(int) {
    // The interrupted code may be about to read errno after a call of its own.
    const int interruptedErrno = errno;
    const char byte = 1;
    // Nothing to do on failure: a full socket already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &byte, 1);
    errno = interruptedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pair) != 0) {
        qCWarning(lcShell,
                  "Hourward cannot watch for termination signals; it stops without saving first.");
        return;
    }
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int stop : kStopSignals)
        ::sigaction(stop, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    for (const int stop : kStopSignals)
        ::signal(stop, SIG_DFL);
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
}

void TerminationSignals::drain() {
    char bytes[16];
    // Reads until the non-blocking socket is empty, or the notifier would fire again. Three
    // signals waiting together give one received().
    while (::read(g_pair[1], bytes, sizeof bytes) > 0) {
    }
    Q_EMIT received();
}
