#pragma once

#include "core/meeting.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The phone service (Pushover) as the scheduler uses it, with the account's own credentials.
class PhoneService {
public:
    virtual ~PhoneService() = default;

    struct Credentials {
        QString user;
        QString token;
    };

    struct PushOutcome {
        enum class Kind {
            sent,
            // The service refused this very message; sending it again would be refused again.
            refused,
            // No answer, or one that may change: worth another try.
            failed,
        };
        Kind kind = Kind::failed;
        std::optional<QString> receipt;
        // For the health report: what went wrong, without any credential.
        QString problem;
    };

    struct ReceiptOutcome {
        bool answered = false;
        bool acknowledged = false;
        bool expired = false;
    };

    // A meeting's emergency reminder (tagged with its id), or with `test` a test message.
    [[nodiscard]] virtual QCoro::Task<PushOutcome> push(Credentials credentials, Meeting meeting,
                                                        bool test) = 0;
    [[nodiscard]] virtual QCoro::Task<ReceiptOutcome> receipt(Credentials credentials,
                                                              QString receipt) = 0;
    // Stops the repetitions of every message tagged with the meeting's id.
    [[nodiscard]] virtual QCoro::Task<bool> cancelTag(Credentials credentials, QString tag) = 0;
};
