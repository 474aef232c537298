// hourward-akonadi: the calendars of KDE's Akonadi for Hourward.
//   hourward-akonadi           prints a snapshot, then a fresh one after every change, until its
//                              standard input closes (Hourward, its owner, went away)
//   hourward-akonadi --once    prints one snapshot
//   hourward-akonadi --create-event   adds the event described on standard input (JSON) to the
//                              first writable calendar and prints that calendar's name
// A snapshot is one line of JSON (snapshot_json.h). Failures are one word on standard error with
// exit status 1: akonadi_unavailable (no server to read), akonadi_stopped (it went away while
// watched), read_failed, no_writable_calendar, save_failed, usage.
#include "akonadi_calendars.h"
#include "change_watch.h"
#include "event_creation.h"

#include <Akonadi/ServerManager>

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// The window printed reaches a day back and fifteen ahead, so that it holds Hourward's
// fourteen days for a whole day; it moves on every few hours even without a change.
constexpr qint64 kBackSeconds = 86400;
constexpr qint64 kAheadSeconds = qint64{15} * 86400;
constexpr int kWindowMoveMilliseconds = 6 * 3600 * 1000;
constexpr int kServerWaitMilliseconds = 30000;

int failWith(const char* word) {
    std::fprintf(stderr, "%s\n", word);
    return 1;
}

bool serverReady() {
    Akonadi::ServerManager* server = Akonadi::ServerManager::self();
    if (server->state() == Akonadi::ServerManager::Running)
        return true;
    if (server->state() != Akonadi::ServerManager::Starting)
        return false;
    QEventLoop waiting;
    QTimer::singleShot(kServerWaitMilliseconds, &waiting, &QEventLoop::quit);
    QObject::connect(server, &Akonadi::ServerManager::stateChanged, &waiting,
                     [&waiting](Akonadi::ServerManager::State state) {
                         if (state != Akonadi::ServerManager::Starting)
                             waiting.quit();
                     });
    waiting.exec();
    return server->state() == Akonadi::ServerManager::Running;
}

// Prints the snapshot when it differs from the last printed; false when Akonadi did not answer.
bool printSnapshot(QByteArray& last) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::optional<Snapshot> snapshot =
        AkonadiCalendars::read(now.addSecs(-kBackSeconds), now.addSecs(kAheadSeconds));
    if (!snapshot)
        return false;
    // The window's bounds move every time; the rest decides whether anything changed.
    Snapshot unbounded = *snapshot;
    unbounded.from = unbounded.to = 0;
    QByteArray content = snapshotLine(unbounded);
    if (content == last)
        return true;
    last = std::move(content);
    const QByteArray line = snapshotLine(*snapshot);
    if (std::fwrite(line.constData(), 1, size_t(line.size()), stdout) != size_t(line.size()) ||
        std::fflush(stdout) != 0)
        QCoreApplication::exit(0);
    return true;
}

int watch(QCoreApplication& app) {
    // Watching starts before the first read, so that no change between the two is missed.
    ChangeWatch changes;
    if (!changes.waitUntilReady(kServerWaitMilliseconds))
        return failWith("akonadi_unavailable");
    QByteArray last;
    if (!printSnapshot(last))
        return failWith("read_failed");
    int status = 0;
    // Akonadi's jobs run event loops of their own, in which the next change may fall due: a read
    // is never begun inside another (its older snapshot would be printed after the newer one);
    // the change is read once the read in progress has ended.
    bool reading = false;
    bool again = false;
    QObject::connect(&changes, &ChangeWatch::changed, &app, [&] {
        if (reading) {
            again = true;
            return;
        }
        reading = true;
        do {
            again = false;
            if (!printSnapshot(last)) {
                status = 1;
                std::fprintf(stderr, "read_failed\n");
                QCoreApplication::exit(1);
                break;
            }
        } while (again);
        reading = false;
    });
    QObject::connect(&changes, &ChangeWatch::serverGone, &app, [&status] {
        status = 1;
        std::fprintf(stderr, "akonadi_stopped\n");
        QCoreApplication::exit(1);
    });
    QTimer windowMove;
    windowMove.setInterval(kWindowMoveMilliseconds);
    QObject::connect(&windowMove, &QTimer::timeout, &changes, &ChangeWatch::changed);
    windowMove.start();
    // The owner closing the pipe (or ending without a word) ends the watch.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(0);
        }
    });
    const int exitCode = app.exec();
    return status ? status : exitCode;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Akonadi's jobs end with their own event loops; the watch must outlive every one of them.
    QCoreApplication::setQuitLockEnabled(false);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() > 1)
        return failWith("usage");
    const QString mode = arguments.value(0);
    if (!mode.isEmpty() && mode != QLatin1String("--once") &&
        mode != QLatin1String("--create-event"))
        return failWith("usage");
    if (!serverReady())
        return failWith("akonadi_unavailable");
    if (mode == QLatin1String("--create-event")) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            return failWith("usage");
        const EventCreation::Outcome outcome = EventCreation::create(input.read(65536));
        if (!outcome.created)
            return failWith(outcome.text.toUtf8().constData());
        std::printf("%s\n", outcome.text.toUtf8().constData());
        return 0;
    }
    if (mode == QLatin1String("--once")) {
        QByteArray last;
        return printSnapshot(last) ? 0 : failWith("read_failed");
    }
    return watch(app);
}
