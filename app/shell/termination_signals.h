#pragma once

#include <QObject>
#include <QSocketNotifier>

// SIGTERM (systemd stopping the unit, the session ending), SIGINT (Ctrl-C in a terminal) and SIGHUP
// (the terminal it was started from closing) as a Qt signal on the main thread, so the application
// stops the same way "Quit Hourward" does: the event loop ends and the ledger is saved on the way
// out. A signal handler may do almost nothing, so it only writes a byte into a socket pair that
// the event loop watches.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

Q_SIGNALS:
    void received();

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
