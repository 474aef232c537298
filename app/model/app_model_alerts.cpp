// The alert cycle: every second, decide from the current time what is due — a refresh, the end of
// a pause, a phone alert sent from here, the full-screen alert, a look at phone receipts.

#include "app/model/app_model.h"
#include "app/model/model_texts.h"
#include "core/alert_policy.h"
#include "core/credentials.h"
#include "core/meeting_source.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr double kRefreshAge = 30;
constexpr double kScreenLead = 60;
constexpr int kBackupThreshold = 2;

} // namespace

bool AppModel::localPhoneBackup() const {
    return m_services.settings->serverURL().isEmpty() || m_serverFailures > kBackupThreshold;
}

bool AppModel::hasPushoverToken() const {
    return m_services.secrets->get(KeyringAccount::pushoverToken).size() ==
           CredentialRule::pushoverCharacters;
}

void AppModel::updateRecord(const QString& id, const AlertRecord& record) {
    setRecord(id, record);
    save();
}

QCoro::Task<> AppModel::tick() {
    QPointer<AppModel> self(this);
    noteKeyring();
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

    m_phone.startSends(current);
    if (!paused)
        showFirstDue(current);
    lookAgainAtNextDue(current);
    m_phone.pollReceipts(current);
}

void AppModel::showFirstDue(double current) {
    if (m_overlay.eventID() || (m_pausedUntil && *m_pausedUntil > current))
        return;
    const AlertRecord noRecord;
    // Held as a const copy: iterating the temporary would detach it from the cached list and
    // copy every meeting at every pass.
    const QList<Meeting> scheduled = scheduledMeetings();
    for (const Meeting& meeting : scheduled) {
        // A record only ever holds an alert back: a meeting not due even without one (most of
        // them, far ahead) is passed over without looking its record up.
        if (!AlertPolicy::shouldShow(meeting, current, kScreenLead, noRecord))
            continue;
        if (AlertPolicy::shouldShow(meeting, current, kScreenLead, recordOf(meeting.id))) {
            show(meeting);
            return;
        }
    }
}

void AppModel::lookAgainAtNextDue(double current) {
    const double nextPass =
        current + std::chrono::duration<double>(m_timer.intervalAsDuration()).count();
    std::optional<double> next;
    const QList<Meeting> scheduled = scheduledMeetings();
    for (const Meeting& meeting : scheduled) {
        // Only meetings within a lead of the next pass can fall due before it; of those, a
        // snoozed one falls due when its snooze ends.
        if (meeting.start - kScreenLead >= nextPass)
            continue;
        const double due = std::max(meeting.start - kScreenLead, recordOf(meeting.id).snoozedUntil);
        if (due > current && due < nextPass && (!next || due < *next))
            next = due;
    }
    if (!next) {
        m_nextDue.stop();
        return;
    }
    // Just past the moment, so that the look finds the meeting due rather than a hair early.
    m_nextDue.start(
        std::chrono::milliseconds(static_cast<qint64>(std::ceil((*next - current) * 1000)) + 2));
}

void AppModel::show(const Meeting& meeting) {
    m_sampleShown = false;
    QPointer<AppModel> self(this);
    const bool shown = m_overlay.show(
        meeting,
        [self, id = meeting.id] {
            if (self)
                self->acknowledge(id);
        },
        [self, meeting] {
            if (self)
                self->snooze(meeting);
        });
    // Stamped once it is up: with no display, the alert is retried every pass, and the ledger
    // must not be rewritten each time.
    if (!shown)
        return;
    AlertRecord record = recordOf(meeting.id);
    record.shownAt = now();
    setRecord(meeting.id, record);
    save();
}

// Settles the acknowledgment locally first, so the overlay closes and the record is saved whatever
// the network does. The id is taken by value because the coroutine outlives its caller's argument.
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

    // A failure here is ignored: the server or receipt path below still runs and reports its own.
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
        // Reached only once the server has confirmed. On failure the id stays in the stored set,
        // from which runRefresh() sends it again.
        m_pendingAcks.remove(id);
        storePendingAcks();
        // Repeated now that the server knows, for alerts sent since the first call. Nothing of the
        // model is touched afterwards, so no check of `self` follows.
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
                         QString(MeetingSource::mac),
                         false,
                         false};
    QPointer<AppModel> self(this);
    const auto close = [self] {
        if (!self)
            return;
        self->m_sampleShown = false;
        self->m_overlay.close();
    };
    m_sampleShown = m_overlay.show(sample, close, close);
}
