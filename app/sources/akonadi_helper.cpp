/*
 * Keeps one helper process alive while the service is on the bus, driven by the bus watcher, the
 * process's signals and one restart timer. Output gathers in m_pending until a newline completes a
 * line, which is parsed and emitted as a snapshot. An exit, a failed start or a refused line leads
 * to `ended`, which arms the timer for `launch`; m_present gates both.
 */
#include "app/sources/akonadi_helper.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QLoggingCategory>

#include <csignal>

#include <sys/prctl.h>

namespace {

Q_LOGGING_CATEGORY(akonadiLog, "hourward.akonadi")

constexpr int kStopWaitMilliseconds = 2000;

} // namespace

AkonadiHelper::AkonadiHelper(QString program, QString service, QObject* parent)
    : QObject(parent), m_program(std::move(program)),
      m_watcher(service, QDBusConnection::sessionBus(),
                QDBusServiceWatcher::WatchForRegistration |
                    QDBusServiceWatcher::WatchForUnregistration) {
    m_restart.setSingleShot(true);
    connect(&m_restart, &QTimer::timeout, this, &AkonadiHelper::launch);
    m_process.setProgram(m_program);
    // What the helper says on standard error reaches the program's own log.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A helper outliving a Hourward that crashed would hold Akonadi's attention for nobody.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &AkonadiHelper::readLines);
    connect(&m_process, &QProcess::finished, this, &AkonadiHelper::ended);
    // A program that fails to start never emits `finished`, so `ended` is called here. Other
    // errors are left alone: a crash emits `finished` as well and would otherwise count twice.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended();
    });
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        m_present = true;
        m_pause = firstPauseMilliseconds;
        if (!running())
            launch();
    });
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        // Cleared before stopHelper, whose wait can run `ended`; with m_present still true that
        // would arm the restart timer again.
        m_present = false;
        m_restart.stop();
        stopHelper();
        Q_EMIT interrupted();
    });
}

AkonadiHelper::~AkonadiHelper() {
    m_restart.stop();
    // Without this, the wait in stopHelper could run `ended`, which would emit `interrupted` and
    // arm the timer during destruction.
    disconnect(&m_process, nullptr, this, nullptr);
    stopHelper();
}

// The watcher reports only changes, so a service that was registered earlier has to be asked for
// here.
void AkonadiHelper::start() {
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    m_present = bus && bus->isServiceRegistered(m_watcher.watchedServices().value(0)).value();
    if (m_present)
        launch();
}

void AkonadiHelper::launch() {
    // Without the hourward-kde package there is nothing to start, now or after a pause.
    if (!m_present || running() || !QFileInfo(m_program).isExecutable())
        return;
    m_pending.clear();
    m_process.start(QIODevice::ReadWrite);
}

// One read may bring part of a line or several lines; an unfinished tail stays in m_pending for
// the next.
void AkonadiHelper::readLines() {
    m_pending.append(m_process.readAllStandardOutput());
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        if (end > maximumLine)
            return refuse("a snapshot longer than the limit");
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const std::optional<AkonadiSnapshot> read = AkonadiSnapshot::parse(line);
        if (!read)
            return refuse("a line that is not a snapshot");
        m_pause = firstPauseMilliseconds;
        Q_EMIT snapshot(*read);
    }
    // Checks the unfinished tail too, so output without a newline cannot grow the buffer without
    // bound.
    if (m_pending.size() > maximumLine)
        refuse("a snapshot longer than the limit");
}

void AkonadiHelper::refuse(const char* why) {
    qCWarning(akonadiLog) << "The KDE calendars helper printed" << why << "; it is started again";
    m_pending.clear();
    // Ending it brings `ended`, which starts it again after the pause.
    m_process.kill();
}

void AkonadiHelper::ended() {
    m_pending.clear();
    Q_EMIT interrupted();
    if (!m_present)
        return;
    m_restart.start(m_pause);
    // Failures in a row wait 1, 2, 4, 8, 16, 32 and then 60 seconds, as 64 is capped.
    m_pause = std::min(m_pause * 2, longestPauseMilliseconds);
}

// Blocks the calling thread, for up to two seconds after each of the two signals.
void AkonadiHelper::stopHelper() {
    if (!running())
        return;
    m_process.closeWriteChannel();
    m_process.terminate();
    if (!m_process.waitForFinished(kStopWaitMilliseconds)) {
        m_process.kill();
        m_process.waitForFinished(kStopWaitMilliseconds);
    }
}
