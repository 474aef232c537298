#pragma once

#include <Akonadi/Monitor>

#include <QObject>
#include <QTimer>

// Akonadi's change notifications for events and calendars, as one `changed` per burst: a sync
// brings many at once, and each snapshot reads every calendar. Akonadi pushes them, so nothing
// here runs while the calendars stay as they are.
class ChangeWatch final : public QObject {
    Q_OBJECT
public:
    explicit ChangeWatch(QObject* parent = nullptr);
    // Quiet time after the last notification before `changed`.
    static constexpr int settleMilliseconds = 300;
    // Waits until Akonadi delivers this watch's notifications; false when `limit` passed first.
    bool waitUntilReady(int limitMilliseconds);

Q_SIGNALS:
    void changed();
    // The Akonadi server stopped or broke down: what it holds can no longer be read.
    void serverGone();

private:
    Akonadi::Monitor m_monitor;
    QTimer m_settle;
    bool m_ready = false;
};
