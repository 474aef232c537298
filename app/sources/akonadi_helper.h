#pragma once

#include "app/sources/akonadi_snapshot.h"

#include <QByteArray>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

// The KDE calendars helper as Hourward runs it: started while Akonadi is on the session bus,
// watched for as long as it runs, and ended with Hourward. Every line it prints is a snapshot; a
// line longer than the limit or not a snapshot is refused, and the helper that printed it is
// stopped and started again, as is one that ends, after a pause that doubles up to a minute and
// starts short again once a snapshot came through. Where the helper is not installed nothing is
// started.
class AkonadiHelper final : public QObject {
    Q_OBJECT
public:
    // `program` is the helper's path; `service` the bus name whose presence means Akonadi runs.
    explicit AkonadiHelper(QString program,
                           QString service = QStringLiteral("org.freedesktop.Akonadi.Control"),
                           QObject* parent = nullptr);
    // Ends the helper: its input closes, then it is asked to terminate, then killed.
    ~AkonadiHelper() override;

    // Starts watching the bus (and the helper, when Akonadi already runs).
    void start();
    // Whether Akonadi was on the bus when last seen.
    [[nodiscard]] bool akonadiPresent() const { return m_present; }
    // Whether a helper is running now.
    [[nodiscard]] bool running() const { return m_process.state() != QProcess::NotRunning; }
    // The running helper's process id, 0 when none runs.
    [[nodiscard]] qint64 processId() const { return m_process.processId(); }

    static constexpr qsizetype maximumLine = 8'000'000;
    static constexpr int firstPauseMilliseconds = 1000;
    static constexpr int longestPauseMilliseconds = 60000;

Q_SIGNALS:
    void snapshot(const AkonadiSnapshot& snapshot);
    // The helper stopped delivering: it ended, its output was refused, or Akonadi went away.
    void interrupted();

private:
    void launch();
    void readLines();
    void refuse(const char* why);
    void ended();
    void stopHelper();

    QString m_program;
    QDBusServiceWatcher m_watcher;
    QProcess m_process;
    QByteArray m_pending;
    QTimer m_restart;
    int m_pause = firstPauseMilliseconds;
    bool m_present = false;
};
