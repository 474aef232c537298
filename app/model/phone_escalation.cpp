#include "app/model/phone_escalation.h"

#include "app/model/model_texts.h"
#include "app/model/network_link.h"
#include "core/alert_policy.h"
#include "core/phone_cadence.h"
#include "net/network.h"
#include "net/pushover/pushover_message.h"

#include <limits>
#include <utility>

namespace {

// The notice names the meeting on one line, short enough to be read at a glance.
constexpr qsizetype kNoticeNameCharacters = 60;

// Before any retry time or receipt poll.
constexpr double kDistantPast = -std::numeric_limits<double>::infinity();

QString phoneRefusedNotice(const Meeting& meeting) {
    QString name = PushoverMessage::meetingName(meeting).simplified();
    if (PushoverMessage::characterCount(name) > kNoticeNameCharacters)
        name =
            PushoverMessage::firstCharacters(name, kNoticeNameCharacters - 1) + QStringLiteral("…");
    return ModelTexts::phoneRefused(name);
}

} // namespace

PhoneEscalation::PhoneEscalation(PhonePort& model, NetworkLink* network)
    : m_model(model), m_network(network), m_receiptAt(kDistantPast) {}

void PhoneEscalation::startSends(double now) {
    const QList<Meeting> scheduled = m_model.scheduledMeetings();
    // Asked at most once per pass, and only for a meeting that is due: the keyring is slow.
    std::optional<bool> backup;
    std::optional<bool> token;
    const AlertRecord noRecord;
    for (const Meeting& meeting : scheduled) {
        if (!meeting.eligible(now))
            continue;
        if (!backup)
            backup = m_model.localPhoneBackup();
        if (!*backup)
            return;
        // As for the screen alert, the record is looked up only for a meeting due without one.
        if (!AlertPolicy::shouldPush(meeting, now, noRecord) ||
            !AlertPolicy::shouldPush(meeting, now, m_model.recordOf(meeting.id)))
            continue;
        if (!token)
            token = m_model.hasPushoverToken();
        if (!*token)
            return;
        if (m_busy.contains(meeting.id))
            continue;
        if (!(m_retryAfter.value(meeting.id, kDistantPast) < now))
            continue;
        m_busy.insert(meeting.id);
        send(meeting);
    }
}

void PhoneEscalation::pollReceipts(double now) {
    if (!m_model.localPhoneBackup() || !PhoneCadence::receiptsDue(m_receiptAt, now))
        return;
    m_receiptAt = now;
    QList<std::pair<QString, QString>> outstanding;
    const QHash<QString, AlertRecord>& records = m_model.records();
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        if (!it->acknowledged && it->receipt)
            outstanding.append({it.key(), *it->receipt});
    }
    for (const auto& [id, receipt] : outstanding)
        checkReceipt(id, receipt);
}

QCoro::Task<> PhoneEscalation::send(Meeting meeting) {
    // The model owns this object: while it lives, so do the model and the link.
    const std::weak_ptr<const bool> alive = m_alive;
    NetworkLink& network = *m_network;
    const QString id = meeting.id;
    const auto giveUp = [&] {
        m_busy.remove(id);
    };
    const auto failed = [&] {
        m_retryAfter.insert(id, PhoneCadence::retryAfter(m_model.now(), false));
        m_model.setNotice(ModelTexts::phoneFailed);
        giveUp();
    };

    if (m_retryAfter.contains(id)) {
        // An earlier attempt may have reached the phone after all: withdraw it before sending
        // again, so the phone never rings twice for one meeting.
        const Result<Done, NetworkFailure> withdrawn = co_await network.cancelTag(id);
        if (alive.expired())
            co_return;
        if (!withdrawn) {
            failed();
            co_return;
        }
    }
    if (!m_model.isScheduled(meeting)) {
        giveUp();
        co_return;
    }

    const Result<std::optional<QString>, NetworkFailure> pushed = co_await network.push(meeting);
    if (alive.expired())
        co_return;
    if (!pushed) {
        if (!Network::refusedByPushover(pushed.error())) {
            failed();
            co_return;
        }
        m_retryAfter.insert(id, PhoneCadence::retryAfter(m_model.now(), true));
        m_model.setNotice(phoneRefusedNotice(meeting));
        giveUp();
        co_return;
    }

    // Read afresh: the meeting may have been acknowledged while the push was in flight.
    AlertRecord record = m_model.recordOf(id);
    const bool wasAcknowledged = record.acknowledged;
    record.phoneSent = true;
    record.receipt = pushed.value();
    m_model.updateRecord(id, record);
    if (!wasAcknowledged && m_model.isScheduled(meeting)) {
        giveUp();
        co_return;
    }

    // Acknowledged or unscheduled meanwhile: take the alert off the phone again.
    if (pushed.value()) {
        const Result<Done, NetworkFailure> cancelled = co_await network.cancel(*pushed.value());
        if (alive.expired())
            co_return;
        Q_UNUSED(cancelled)
    }
    const Result<Done, NetworkFailure> untagged = co_await network.cancelTag(id);
    if (alive.expired())
        co_return;
    Q_UNUSED(untagged)
    giveUp();
}

QCoro::Task<> PhoneEscalation::checkReceipt(QString id, QString receipt) {
    const std::weak_ptr<const bool> alive = m_alive;
    const Result<ReceiptResponse, NetworkFailure> reply = co_await m_network->receipt(receipt);
    if (alive.expired() || !reply)
        co_return;
    if (reply.value().acknowledged == 1) {
        co_await m_model.acknowledge(id);
    } else if (reply.value().expired == 1) {
        if (m_model.records().contains(id)) {
            AlertRecord record = m_model.recordOf(id);
            record.receipt.reset();
            m_model.updateRecord(id, record);
        }
    }
}
