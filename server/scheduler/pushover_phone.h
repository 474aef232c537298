#pragma once

#include "core/clock.h"
#include "server/scheduler/phone_service.h"

#include <QStringList>

// The phone service through the Pushover client the desktop uses, so a reminder from the server
// is formed exactly as the desktop forms its own.
class PushoverPhone final : public PhoneService {
public:
    // `apiHost` is Pushover's (or a test server's, HOST[:PORT]); `pinLocations` hold the
    // certificate a 127.0.0.1 host must present.
    PushoverPhone(const Clock& clock, QString apiHost, QStringList pinLocations)
        : m_clock(clock), m_apiHost(std::move(apiHost)), m_pinLocations(std::move(pinLocations)) {}

    QCoro::Task<PushOutcome> push(Credentials credentials, Meeting meeting, bool test) override;
    QCoro::Task<ReceiptOutcome> receipt(Credentials credentials, QString receipt) override;
    QCoro::Task<bool> cancelTag(Credentials credentials, QString tag) override;

private:
    const Clock& m_clock;
    const QString m_apiHost;
    const QStringList m_pinLocations;
};
