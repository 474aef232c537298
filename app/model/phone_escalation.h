#pragma once

#include "app/model/phone_port.h"
#include "core/meeting.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

class NetworkLink;

// The phone side of the alert cycle while this computer stands in for the user's server: sends
// the emergency phone alert for each meeting that is due, waits before trying a failed one again,
// never sends one that Pushover refused a second time, and polls the receipts of the alerts sent
// so that an acknowledgment on the phone reaches the model. Owned by the model, which it reaches
// only through its port.
class PhoneEscalation {
public:
    // `network` may be absent only for a model that never ticks (a preview).
    PhoneEscalation(PhonePort& model, NetworkLink* network);
    PhoneEscalation(const PhoneEscalation&) = delete;
    PhoneEscalation& operator=(const PhoneEscalation&) = delete;

    // The meetings with a send in flight.
    [[nodiscard]] const QSet<QString>& busy() const { return m_busy; }
    // Per meeting, the earliest time of its next send attempt.
    [[nodiscard]] const QHash<QString, double>& retryAfter() const { return m_retryAfter; }
    // When the receipts were last polled.
    [[nodiscard]] double receiptAt() const { return m_receiptAt; }

    // Starts a send for every scheduled meeting that the alert policy puts on the phone at `now`,
    // unless one is in flight or its retry time has not passed. Asks nothing while the server
    // takes care of the phone or no Pushover token is stored.
    void startSends(double now);
    // Polls the receipts of the unacknowledged alerts sent from here, at most every 15 seconds
    // and only while this computer takes care of the phone.
    void pollReceipts(double now);

private:
    QCoro::Task<> send(Meeting meeting);
    QCoro::Task<> checkReceipt(QString id, QString receipt);

    PhonePort& m_model;
    NetworkLink* m_network;
    // Tells a send or receipt check resuming after its request whether this object still exists.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    QSet<QString> m_busy;
    QHash<QString, double> m_retryAfter;
    double m_receiptAt;
};
