#pragma once

#include "server/scheduler/phone_service.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// A phone service that answers at once and remembers what it was asked, for the scheduler's
// tests in one process; the process tests use a real HTTPS stand-in for Pushover instead.
class RecordingPhone final : public PhoneService {
public:
    struct Push {
        QString id;
        bool test = false;
        QString user;
    };

    QList<Push> pushes;
    QStringList cancelledTags;
    // What the next pushes answer; `sent` with a receipt of the meeting's id made 30 letters long.
    PushOutcome::Kind nextOutcome = PushOutcome::Kind::sent;
    // Receipts the phone acknowledged.
    QSet<QString> acknowledgedReceipts;
    int receiptQueries = 0;

    [[nodiscard]] static QString receiptFor(const QString& id) { return id.left(30); }

    QCoro::Task<PushOutcome> push(Credentials credentials, Meeting meeting, bool test) override {
        pushes.append({meeting.id, test, credentials.user});
        if (nextOutcome != PushOutcome::Kind::sent)
            co_return PushOutcome{nextOutcome, std::nullopt,
                                  QStringLiteral("Pushover answered 500")};
        co_return PushOutcome{PushOutcome::Kind::sent, receiptFor(meeting.id), QString()};
    }
    QCoro::Task<ReceiptOutcome> receipt(Credentials, QString receipt) override {
        ++receiptQueries;
        co_return ReceiptOutcome{true, acknowledgedReceipts.contains(receipt), false};
    }
    QCoro::Task<bool> cancelTag(Credentials, QString tag) override {
        cancelledTags.append(tag);
        co_return true;
    }

    [[nodiscard]] int pushesOf(const QString& id) const {
        int count = 0;
        for (const Push& push : pushes)
            count += push.id == id ? 1 : 0;
        return count;
    }
};
