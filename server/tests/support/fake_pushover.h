#pragma once

#include "https_test_server.h"
#include "test_certificates.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// Pushover on 127.0.0.1 over HTTPS: refuses what the service refuses (PushoverRules), gives each
// emergency message a receipt, answers receipt queries (acknowledged once the test says the phone
// did), and records each message with the moment it arrived.
class FakePushover {
public:
    struct Message {
        QHash<QString, QString> form;
        // Seconds since 1970 when it arrived.
        double at = 0;
    };

    FakePushover();

    [[nodiscard]] QString authority() const { return m_server.authority(); }
    [[nodiscard]] const TestCertificate& certificate() const { return m_certificate; }

    // Messages accepted, in the order they came.
    [[nodiscard]] QList<Message> messages() const { return m_messages; }
    [[nodiscard]] QList<Message> messagesTagged(const QString& tag) const;
    [[nodiscard]] QStringList cancelledTags() const { return m_cancelledTags; }
    [[nodiscard]] int receiptQueries() const { return m_receiptQueries; }
    // From now on the receipt of the message tagged `tag` reports the phone's acknowledgment.
    void acknowledgeOnPhone(const QString& tag);

private:
    TestResponse answer(const RecordedRequest& request);

    TestCertificate m_certificate;
    HttpsTestServer m_server;
    QList<Message> m_messages;
    QHash<QString, QString> m_receiptTags;
    QSet<QString> m_acknowledgedTags;
    QStringList m_cancelledTags;
    int m_receiptQueries = 0;
};
