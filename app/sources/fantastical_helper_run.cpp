#include "app/sources/fantastical_helper_run.h"

#include "app/sources/child_lifetime.h"

#include <algorithm>
#include <csignal>
#include <utility>

namespace {

// How long a child that was asked to terminate may take before it is killed.
constexpr std::chrono::seconds killGrace{2};
// The report is one short word; anything far longer is no report we know, kept only in part.
constexpr qsizetype reportLimit = qsizetype{64} * 1024;

// Appends what fits under `limit` and tells whether anything had to be dropped.
bool appendBounded(QByteArray& buffer, const QByteArray& chunk, qsizetype limit) {
    const qsizetype room = std::max<qsizetype>(0, limit - buffer.size());
    buffer.append(chunk.constData(), std::min(room, chunk.size()));
    return chunk.size() > room;
}

} // namespace

FantasticalHelperRun::FantasticalHelperRun(Setup setup, QObject* parent)
    : QObject(parent), m_setup(std::move(setup)), m_process(std::make_unique<QProcess>()) {
    m_timeLimit.setSingleShot(true);
    m_killGrace.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this, &FantasticalHelperRun::stopAtTimeLimit);
    connect(&m_killGrace, &QTimer::timeout, this, [this] { m_process->kill(); });
}

FantasticalHelperRun::~FantasticalHelperRun() {
    if (m_process->state() == QProcess::NotRunning)
        return;
    // Destroying a running QProcess would block until it exits; instead the killed child is left
    // to the event loop, which reaps it and then deletes its QProcess.
    QProcess* orphan = m_process.release();
    orphan->disconnect(this);
    connect(orphan, &QProcess::finished, orphan, &QObject::deleteLater);
    orphan->kill();
}

void FantasticalHelperRun::start() {
    QProcess& process = *m_process;
    process.setProgram(m_setup.program);
    process.setArguments(m_setup.arguments);
    process.setProcessEnvironment(m_setup.environment);
    // The reader dies with the application instead of finishing a read nobody waits for.
    process.setChildProcessModifier([parent = ::getpid()] { dieWithParent(parent); });
    connect(&process, &QProcess::readyReadStandardOutput, this, &FantasticalHelperRun::drainOutput);
    connect(&process, &QProcess::readyReadStandardError, this, &FantasticalHelperRun::drainReport);
    connect(&process, &QProcess::errorOccurred, this, &FantasticalHelperRun::handleError);
    connect(&process, &QProcess::finished, this, &FantasticalHelperRun::handleFinished);

    process.start(QIODevice::ReadWrite);
    if (m_ended)
        return;
    m_timeLimit.start(m_setup.timeLimit);
    // Written into the pipe as soon as the child runs; closing after the data lets the child see
    // the end of its input.
    process.write(m_setup.input);
    process.closeWriteChannel();
}

void FantasticalHelperRun::drainOutput() {
    if (appendBounded(m_outcome.output, m_process->readAllStandardOutput(), m_setup.outputLimit))
        m_outcome.outputTooLarge = true;
}

void FantasticalHelperRun::drainReport() {
    if (appendBounded(m_outcome.report, m_process->readAllStandardError(), reportLimit))
        m_outcome.reportTooLarge = true;
}

void FantasticalHelperRun::handleError(QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart && error != QProcess::WriteError)
        return;
    if (!m_outcome.processError)
        m_outcome.processError = FantasticalProcessError{error, m_process->errorString()};
    // A child that never started emits no `finished`; one whose input failed still runs and is
    // waited for.
    if (error == QProcess::FailedToStart)
        finish();
}

void FantasticalHelperRun::handleFinished(int exitCode, QProcess::ExitStatus status) {
    drainOutput();
    drainReport();
    m_outcome.succeeded = status == QProcess::NormalExit && exitCode == 0;
    finish();
}

void FantasticalHelperRun::stopAtTimeLimit() {
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    m_killGrace.start(killGrace);
}

void FantasticalHelperRun::finish() {
    if (m_ended)
        return;
    m_ended = true;
    m_timeLimit.stop();
    m_killGrace.stop();
    Q_EMIT ended();
}
