/*
 * Turns bursts of Akonadi notifications into one `changed` signal and reports when the server goes
 * away. Item and collection signals all start the same single-shot timer, whose timeout is the
 * signal. A caller can block until the monitor is ready.
 */
#include "change_watch.h"

#include <Akonadi/ServerManager>
#include <KCalendarCore/Event>

#include <QEventLoop>

ChangeWatch::ChangeWatch(QObject* parent) : QObject(parent) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &ChangeWatch::changed);
    m_monitor.setMimeTypeMonitored(KCalendarCore::Event::eventMimeType());
    m_monitor.setCollectionMonitored(Akonadi::Collection::root());
    const auto settle = [this] {
        // Starting a running timer restarts it, so `changed` comes only after a full interval
        // without news.
        m_settle.start();
    };
    connect(&m_monitor, &Akonadi::Monitor::itemAdded, this, settle);
    connect(&m_monitor, &Akonadi::Monitor::itemChanged, this, settle);
    connect(&m_monitor, &Akonadi::Monitor::itemRemoved, this, settle);
    connect(&m_monitor,
            qOverload<const Akonadi::Item&, const Akonadi::Collection&, const Akonadi::Collection&>(
                &Akonadi::Monitor::itemMoved),
            this, settle);
    connect(&m_monitor, &Akonadi::Monitor::collectionAdded, this, settle);
    connect(&m_monitor, qOverload<const Akonadi::Collection&>(&Akonadi::Monitor::collectionChanged),
            this, settle);
    connect(&m_monitor, &Akonadi::Monitor::collectionRemoved, this, settle);
    connect(&m_monitor, &Akonadi::Monitor::monitorReady, this, [this] { m_ready = true; });
    connect(Akonadi::ServerManager::self(), &Akonadi::ServerManager::stateChanged, this,
            [this](Akonadi::ServerManager::State state) {
                // Stopping and then NotRunning are two state changes, so `serverGone` can be
                // emitted more than once.
                if (state == Akonadi::ServerManager::Stopping ||
                    state == Akonadi::ServerManager::NotRunning ||
                    state == Akonadi::ServerManager::Broken)
                    Q_EMIT serverGone();
            });
}

bool ChangeWatch::waitUntilReady(int limitMilliseconds) {
    if (m_ready)
        return true;
    QEventLoop waiting;
    QTimer::singleShot(limitMilliseconds, &waiting, &QEventLoop::quit);
    // Connected after the constructor's handler, which therefore sets `m_ready` before the loop
    // quits. On a timeout the flag is still false and is returned as it is.
    connect(&m_monitor, &Akonadi::Monitor::monitorReady, &waiting, &QEventLoop::quit);
    waiting.exec();
    return m_ready;
}
