// The alert cycle: every second, decide from the current time what is due — a refresh, the end of
// a pause, a phone alert sent from here, the full-screen alert, a look at phone receipts.

#include "app/model/app_model.h"
#include "app/model/model_texts.h"
#include "core/alert_policy.h"
#include "core/credentials.h"
#include "core/meeting_source.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr double kRefreshAge = 30;
// An alert up this long after its meeting began closes itself: one the user cannot answer (its
// panels never got the keyboard, say) must not hold the desktop, and by then no alert would open.
constexpr double kAlertOutlivesStart = 180;
constexpr int kBackupThreshold = 2;

} // namespace

bool AppModel::localPhoneBackup() const {
    return m_services.settings->serverURL().isEmpty() || m_serverFailures > kBackupThreshold;
}

bool AppModel::hasPushoverToken() const {
    // Measured as it is sent: a token stored by another program may carry a line break.
    return Secrets::credential(m_services.secrets->get(KeyringAccount::pushoverToken)).size() ==
           CredentialRule::pushoverCharacters;
}

bool AppModel::hasPushoverCredentials() const {
    return hasPushoverToken() && m_services.secrets->get(KeyringAccount::pushoverUser).size() ==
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
    closeUnansweredAlert(current);
    if (!paused)
        showFirstDue(current);
    // A paused screen keeps its heads-up quiet too: the user asked not to be interrupted.
    if (paused)
        m_headsUp.withdraw();
    else
        m_headsUp.pass(scheduledMeetings(), m_records, current, alertLeadSeconds(),
                       headsUpMinutes());
    lookAgainAtNextDue(current);
    m_phone.pollReceipts(current);
}

void AppModel::showFirstDue(double current) {
    if (m_pausedUntil && *m_pausedUntil > current)
        return;
    // A meeting's alert is never held back by the sample: it takes the screens from it, and the
    // sample waits until the alert is answered.
    if (m_overlay.eventID() && !m_sampleShown)
        return;
    if (const std::optional<Meeting> due = firstDue(current)) {
        if (m_sampleShown)
            m_sampleWaiting = true;
        show(*due);
        return;
    }
    if (m_sampleWaiting && !m_overlay.eventID())
        showSample(current);
}

std::optional<Meeting> AppModel::firstDue(double current) const {
    const double lead = alertLeadSeconds();
    const AlertRecord noRecord;
    // Held as a const copy: iterating the temporary would detach it from the cached list and
    // copy every meeting at every pass.
    const QList<Meeting> scheduled = scheduledMeetings();
    for (const Meeting& meeting : scheduled) {
        // A record only ever holds an alert back: a meeting not due even without one (most of
        // them, far ahead) is passed over without looking its record up.
        if (!AlertPolicy::shouldShow(meeting, current, lead, noRecord))
            continue;
        if (AlertPolicy::shouldShow(meeting, current, lead, recordOf(meeting.id)))
            return meeting;
    }
    return std::nullopt;
}

void AppModel::closeUnansweredAlert(double current) {
    const std::optional<QString>& shown = m_overlay.eventID();
    if (!shown || m_sampleShown)
        return;
    const auto meeting = std::find_if(m_meetings.cbegin(), m_meetings.cend(),
                                      [&](const Meeting& m) { return m.id == *shown; });
    if (meeting != m_meetings.cend() && current >= meeting->start + kAlertOutlivesStart)
        m_overlay.close();
}

void AppModel::lookAgainAtNextDue(double current) {
    const double nextPass =
        current + std::chrono::duration<double>(m_timer.intervalAsDuration()).count();
    std::optional<double> next;
    const double lead = alertLeadSeconds();
    const QList<Meeting> scheduled = scheduledMeetings();
    for (const Meeting& meeting : scheduled) {
        // Only meetings within a lead of the next pass can fall due before it; of those, a
        // snoozed one falls due when its snooze ends.
        if (meeting.start - lead >= nextPass)
            continue;
        const double due = std::max(meeting.start - lead, recordOf(meeting.id).snoozedUntil);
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
        [self, meeting](SnoozeChoice choice) {
            if (self)
                self->snooze(meeting, choice);
        });
    // Stamped once it is up: with no display, the alert is retried every pass, and the ledger
    // must not be rewritten each time.
    if (!shown)
        return;
    m_headsUp.withdraw();
    AlertRecord record = recordOf(meeting.id);
    record.shownAt = now();
    setRecord(meeting.id, record);
    save();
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
    m_headsUp.pass(scheduledMeetings(), m_records, now(), alertLeadSeconds(), headsUpMinutes());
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
        const Result<OKResponse, NetworkFailure> sent =
            co_await m_services.network->acknowledge(id);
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

void AppModel::snooze(const Meeting& meeting, SnoozeChoice choice) {
    AlertRecord record = recordOf(meeting.id);
    record.snoozedUntil = SnoozeChoices::until(choice, now(), meeting);
    setRecord(meeting.id, record);
    save();
    m_overlay.close();
}

void AppModel::playSoundSample(const QString& name) {
    m_overlay.playSample(name.toUtf8());
}

void AppModel::previewAlert() {
    const double current = now();
    // A preview model runs no alert cycle: none of its meetings ever falls due.
    const bool cycling = !m_preview && !(m_pausedUntil && *m_pausedUntil > current);
    // The sample never closes or hides a meeting's alert that is up or due: it waits for it.
    if ((m_overlay.eventID() && !m_sampleShown) || (cycling && firstDue(current))) {
        m_sampleWaiting = true;
        return;
    }
    showSample(current);
}

void AppModel::showSample(double current) {
    m_sampleWaiting = false;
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
