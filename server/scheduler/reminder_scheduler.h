#pragma once

#include "core/clock.h"
#include "server/api/api_actions.h"
#include "server/scheduler/phone_service.h"
#include "server/store/server_store.h"

#include <QHash>
#include <QObject>
#include <QTimer>

// Reminds each account's phone of its meetings at the server's push stages (PhoneCadence: ten and
// two minutes before the start), as emergency messages repeated until acknowledged, and watches
// their receipts. Decisions are made from the current time on every tick, so a tick delayed by a
// busy machine catches up at once. A reminder is claimed in the store before it is sent: after a
// crash it is never sent again, even when the crash came before the service answered.
class ReminderScheduler final : public QObject, public ApiActions {
    Q_OBJECT
public:
    static constexpr int tickMilliseconds = 500;

    ReminderScheduler(ServerStore& store, const Clock& clock, PhoneService& phone,
                      QObject* parent = nullptr);

    void start();
    // One look at every account: what the timer does.
    void tick();

    void acknowledgedByComputer(const QString& account, const QString& id) override;
    [[nodiscard]] bool sendTest(const QString& account) override;
    [[nodiscard]] bool schedulerHealthy() const override;
    void scheduleChanged(const QString& account) override;

private:
    void checkAccount(const QString& account, double now);
    QCoro::Task<> send(QString account, PhoneService::Credentials credentials, Meeting meeting,
                       int stage);
    QCoro::Task<> pollReceipts();
    QCoro::Task<> cancel(QString account, PhoneService::Credentials credentials, QString id);
    QCoro::Task<> test(QString account, PhoneService::Credentials credentials);
    void recordDelivery(const QString& account, const PhoneService::PushOutcome& outcome);

    ServerStore& m_store;
    const Clock& m_clock;
    PhoneService& m_phone;
    QTimer m_timer;
    bool m_running = false;
    double m_lastCheck = -1;
    double m_lastReceiptPoll = -1'000;
    bool m_polling = false;
    // When each account has something due next; an account is not looked at before then unless
    // its schedule changed.
    QHash<QString, double> m_nextCheck;
    QStringList m_accounts;
};
