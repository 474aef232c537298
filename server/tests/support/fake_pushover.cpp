#include "fake_pushover.h"

#include "pushover_rules.h"

#include <QDateTime>
#include <QRegularExpression>

FakePushover::FakePushover()
    : m_certificate(TestCertificates::selfSigned({QStringLiteral("127.0.0.1")})),
      m_server({m_certificate.certificate}, m_certificate.key) {
    m_server.respond([this](const RecordedRequest& request) { return answer(request); });
}

QList<FakePushover::Message> FakePushover::messagesTagged(const QString& tag) const {
    QList<Message> tagged;
    for (const Message& message : m_messages) {
        if (message.form.value(QStringLiteral("tags")) == tag)
            tagged.append(message);
    }
    return tagged;
}

// Works by tag, so it covers each receipt issued for that tag, including later ones.
void FakePushover::acknowledgeOnPhone(const QString& tag) {
    m_acknowledgedTags.insert(tag);
}

TestResponse FakePushover::answer(const RecordedRequest& request) {
    const QString target = QString::fromLatin1(request.target);
    if (request.method == "POST" && target == QLatin1String("/1/messages.json")) {
        const QHash<QString, QString> form = PushoverRules::formFields(request.body);
        if (const QStringList problems = PushoverRules::problems(form); !problems.isEmpty())
            return PushoverRules::refusal(problems);
        m_messages.append({form, double(QDateTime::currentMSecsSinceEpoch()) / 1000});
        if (form.value(QStringLiteral("priority")) != QLatin1String("2"))
            return TestResponse::json(R"({"status":1,"request":"q"})");
        // The letter r and the message count padded to 29 digits make 30 characters, the length
        // the receipt path below expects. The count has already grown, so the first message gets
        // number 1.
        const QString receipt = QStringLiteral("r%1").arg(m_messages.size(), 29, 10, QChar(u'0'));
        m_receiptTags.insert(receipt, form.value(QStringLiteral("tags")));
        return TestResponse::json(
            QStringLiteral(R"({"status":1,"request":"q","receipt":"%1"})").arg(receipt).toUtf8());
    }
    static const QRegularExpression receiptPath(
        QStringLiteral("^/1/receipts/([A-Za-z0-9]{30})\\.json\\?token=[A-Za-z0-9]{30}$"));
    if (const auto match = receiptPath.match(target); request.method == "GET" && match.hasMatch()) {
        ++m_receiptQueries;
        const QString receipt = match.captured(1);
        if (!m_receiptTags.contains(receipt))
            return TestResponse::json(R"({"status":0,"errors":["receipt not found"]})", 404);
        const bool acknowledged = m_acknowledgedTags.contains(m_receiptTags.value(receipt));
        return TestResponse::json(QStringLiteral(R"({"status":1,"acknowledged":%1,"expired":0})")
                                      .arg(acknowledged ? 1 : 0)
                                      .toUtf8());
    }
    static const QRegularExpression cancelPath(
        QStringLiteral("^/1/receipts/cancel_by_tag/([a-f0-9]{64})\\.json$"));
    if (const auto match = cancelPath.match(target); request.method == "POST" && match.hasMatch()) {
        m_cancelledTags.append(match.captured(1));
        return TestResponse::json(R"({"status":1})");
    }
    return TestResponse::json(R"({"status":0,"errors":["not found"]})", 404);
}
