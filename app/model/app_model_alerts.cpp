// The alert cycle: every second, decide from the current time what is due — a refresh, the end of
// a pause, a phone alert sent from here, the full-screen alert, a look at phone receipts.

#include "app/model/app_model.h"
#include "app/model/model_texts.h"
#include "app/net/network.h"
#include "app/net/pushover_message.h"
#include "core/alert_policy.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

const QString kPushoverToken = QStringLiteral("pushover-token");

// The notice names the meeting on one line, short enough to be read at a glance.
constexpr qsizetype kNoticeNameCharacters = 60;

// A phone alert Pushover refused is refused again however often it is sent.
constexpr double kNeverAgain = std::numeric_limits<double>::infinity();

constexpr double kRefreshAge = 30;
constexpr double kScreenLead = 60;
constexpr double kRetryDelay = 30;
constexpr double kReceiptInterval = 15;
constexpr int kBackupThreshold = 2;
constexpr qsizetype kPushoverTokenLength = 30;

QString phoneRefusedNotice(const Meeting& meeting) {
    QString name = PushoverMessage::meetingName(meeting).simplified();
    if (PushoverMessage::characterCount(name) > kNoticeNameCharacters)
        name =
            PushoverMessage::firstCharacters(name, kNoticeNameCharacters - 1) + QStringLiteral("…");
    return ModelTexts::phoneRefused(name);
}

} // namespace

bool AppModel::localPhoneBackup() const {
    return m_services.settings->serverURL().isEmpty() || m_serverFailures > kBackupThreshold;
}

bool AppModel::hasPushoverToken() const {
    return m_services.secrets->get(kPushoverToken).size() == kPushoverTokenLength;
}

QCoro::Task<> AppModel::tick() {
    QPointer<AppModel> self(this);
    if (now() - m_refreshAt > kRefreshAge) {
        co_await refresh();
        if (!self)
            co_return;
    }
    // Read after the refresh: a pass that waited for it decides on the time it acts at.
    const double current = now();

    bool paused = false;
    if (m_pausedUntil) {
        if (*m_pausedUntil > current)
            paused = true;
        else
            setPausedUntil(std::nullopt);
    }

    startPhoneSends(current);

    if (!paused && !m_overlay.eventID()) {
        const QList<Meeting> scheduled = scheduledMeetings();
        for (const Meeting& meeting : scheduled) {
            if (AlertPolicy::shouldShow(meeting, current, kScreenLead, recordOf(meeting.id))) {
                show(meeting);
                break;
            }
        }
    }

    if (localPhoneBackup() && current - m_receiptAt > kReceiptInterval) {
        m_receiptAt = current;
        QList<std::pair<QString, QString>> outstanding;
        for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
            if (!it->acknowledged && it->receipt)
                outstanding.append({it.key(), *it->receipt});
        }
        for (const auto& [id, receipt] : outstanding)
            checkReceipt(id, receipt);
    }
}

void AppModel::startPhoneSends(double now) {
    const QList<Meeting> scheduled = scheduledMeetings();
    // Asked at most once per pass, and only for a meeting that is due: the keyring is slow.
    std::optional<bool> backup;
    std::optional<bool> token;
    for (const Meeting& meeting : scheduled) {
        if (!meeting.eligible(now))
            continue;
        if (!backup)
            backup = localPhoneBackup();
        if (!*backup)
            return;
        if (!AlertPolicy::shouldPush(meeting, now, recordOf(meeting.id)))
            continue;
        if (!token)
            token = hasPushoverToken();
        if (!*token)
            return;
        if (m_busyPush.contains(meeting.id))
            continue;
        if (!(m_retryAfter.value(meeting.id, distantPast) < now))
            continue;
        m_busyPush.insert(meeting.id);
        sendPhone(meeting);
    }
}

QCoro::Task<> AppModel::sendPhone(Meeting meeting) {
    QPointer<AppModel> self(this);
    const QString id = meeting.id;
    const auto giveUp = [&] {
        m_busyPush.remove(id);
    };
    const auto failed = [&] {
        m_retryAfter.insert(id, now() + kRetryDelay);
        setNotice(ModelTexts::phoneFailed);
        giveUp();
    };

    if (m_retryAfter.contains(id)) {
        // An earlier attempt may have reached the phone after all: withdraw it before sending
        // again, so the phone never rings twice for one meeting.
        const Result<Done, NetworkFailure> withdrawn = co_await m_services.network->cancelTag(id);
        if (!self)
            co_return;
        if (!withdrawn) {
            failed();
            co_return;
        }
    }
    if (!isScheduled(meeting)) {
        giveUp();
        co_return;
    }

    const Result<std::optional<QString>, NetworkFailure> pushed =
        co_await m_services.network->push(meeting);
    if (!self)
        co_return;
    if (!pushed) {
        if (!Network::refusedByPushover(pushed.error())) {
            failed();
            co_return;
        }
        m_retryAfter.insert(id, kNeverAgain);
        setNotice(phoneRefusedNotice(meeting));
        giveUp();
        co_return;
    }

    // Read afresh: the meeting may have been acknowledged while the push was in flight.
    AlertRecord record = recordOf(id);
    const bool wasAcknowledged = record.acknowledged;
    record.phoneSent = true;
    record.receipt = pushed.value();
    setRecord(id, record);
    save();
    if (!wasAcknowledged && isScheduled(meeting)) {
        giveUp();
        co_return;
    }

    // Acknowledged or unscheduled meanwhile: take the alert off the phone again.
    if (pushed.value()) {
        const Result<Done, NetworkFailure> cancelled =
            co_await m_services.network->cancel(*pushed.value());
        if (!self)
            co_return;
        Q_UNUSED(cancelled)
    }
    const Result<Done, NetworkFailure> untagged = co_await m_services.network->cancelTag(id);
    if (!self)
        co_return;
    Q_UNUSED(untagged)
    giveUp();
}

void AppModel::show(const Meeting& meeting) {
    AlertRecord record = recordOf(meeting.id);
    record.shownAt = now();
    setRecord(meeting.id, record);
    save();
    QPointer<AppModel> self(this);
    m_overlay.show(
        meeting,
        [self, id = meeting.id] {
            if (self)
                self->acknowledge(id);
        },
        [self, meeting] {
            if (self)
                self->snooze(meeting);
        });
}

QCoro::Task<> AppModel::acknowledge(QString id) {
    QPointer<AppModel> self(this);
    AlertRecord record = recordOf(id);
    const std::optional<QString> receipt = record.receipt;
    record.acknowledged = true;
    setRecord(id, record);
    save();
    if (m_overlay.eventID() == id)
        m_overlay.close();
    if (m_preview)
        co_return;

    if (hasPushoverToken()) {
        const Result<Done, NetworkFailure> untagged = co_await m_services.network->cancelTag(id);
        if (!self)
            co_return;
        Q_UNUSED(untagged)
    }

    if (serverConfigured()) {
        // Pending until the server confirms; the refresh cycle sends it again otherwise.
        m_pendingAcks.insert(id);
        storePendingAcks();
        const QJsonObject body{{QStringLiteral("id"), id}};
        const Result<OKResponse, NetworkFailure> sent = co_await m_services.network->serverPost(
            QStringLiteral("ack"), QJsonDocument(body).toJson(QJsonDocument::Compact));
        if (!self)
            co_return;
        if (!sent) {
            setNotice(ModelTexts::ackNotSynced);
            co_return;
        }
        m_pendingAcks.remove(id);
        storePendingAcks();
        const Result<Done, NetworkFailure> untagged = co_await m_services.network->cancelTag(id);
        Q_UNUSED(untagged)
    } else if (receipt) {
        const Result<Done, NetworkFailure> cancelled =
            co_await m_services.network->cancel(*receipt);
        if (!self)
            co_return;
        if (!cancelled)
            setNotice(ModelTexts::ackNotSynced);
    }
}

void AppModel::snooze(const Meeting& meeting) {
    AlertRecord record = recordOf(meeting.id);
    record.snoozedUntil = AlertPolicy::snoozeUntil(now(), meeting);
    setRecord(meeting.id, record);
    save();
    m_overlay.close();
}

void AppModel::previewAlert() {
    const double current = now();
    const Meeting sample{QStringLiteral("preview"),
                         QStringLiteral("Product planning with the team"),
                         current + 60,
                         current + 1860,
                         QStringLiteral("Preview"),
                         std::nullopt,
                         QStringLiteral("mac"),
                         false,
                         false};
    QPointer<AppModel> self(this);
    const auto close = [self] {
        if (self)
            self->m_overlay.close();
    };
    m_overlay.show(sample, close, close);
}

QCoro::Task<> AppModel::checkReceipt(QString id, QString receipt) {
    QPointer<AppModel> self(this);
    const Result<ReceiptResponse, NetworkFailure> reply =
        co_await m_services.network->receipt(receipt);
    if (!self || !reply)
        co_return;
    if (reply.value().acknowledged == 1) {
        co_await acknowledge(id);
    } else if (reply.value().expired == 1) {
        if (m_records.contains(id)) {
            AlertRecord record = m_records.value(id);
            record.receipt.reset();
            setRecord(id, record);
        }
        save();
    }
}
