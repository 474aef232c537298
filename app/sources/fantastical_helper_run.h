#pragma once

#include "app/sources/fantastical_read_failure.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

// One run of the calendar cache reader as a child process, driven by the event loop so nothing
// waits on the main thread. The input is written and the channel closed at once; standard output
// is drained as it arrives (so a large snapshot never stalls the child on a full pipe) and kept
// only up to a limit; a time limit terminates the child, and kills it if it ignores that. `ended`
// is emitted once, after the child has exited or could not be started.
class FantasticalHelperRun : public QObject {
    Q_OBJECT

public:
    struct Setup {
        QString program;
        QStringList arguments;
        QProcessEnvironment environment;
        QByteArray input;
        std::chrono::milliseconds timeLimit;
        // Output beyond this many bytes is drained and dropped, and marked as too large.
        qsizetype outputLimit = 0;
    };

    struct Outcome {
        // The child could not be started, or its input could not be delivered.
        std::optional<FantasticalProcessError> processError;
        // Exited on its own with status 0 (not stopped by a signal).
        bool succeeded = false;
        QByteArray output;
        bool outputTooLarge = false;
        QByteArray report;
        bool reportTooLarge = false;
    };

    explicit FantasticalHelperRun(Setup setup, QObject* parent = nullptr);
    // A child still running when the run is dropped (its reader gave up waiting) is killed and
    // reaped by the event loop: no run leaves a process behind.
    ~FantasticalHelperRun() override;

    void start();
    [[nodiscard]] bool hasEnded() const { return m_ended; }
    [[nodiscard]] const Outcome& outcome() const { return m_outcome; }

Q_SIGNALS:
    void ended();

private:
    void drainOutput();
    void drainReport();
    void handleError(QProcess::ProcessError error);
    void handleFinished(int exitCode, QProcess::ExitStatus status);
    void stopAtTimeLimit();
    void finish();

    Setup m_setup;
    std::unique_ptr<QProcess> m_process;
    QTimer m_timeLimit;
    QTimer m_killGrace;
    Outcome m_outcome;
    bool m_ended = false;
};
