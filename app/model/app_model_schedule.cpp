// The user's hand on the schedule: switching meetings on or off, and meetings added by hand.

#include "app/model/app_model.h"
#include "app/model/model_texts.h"
#include "app/model/property_update.h"
#include "core/credentials.h"
#include "core/meeting_selection.h"
#include "core/meeting_source.h"
#include "core/new_meeting_rule.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

constexpr std::chrono::milliseconds kRefreshPoll{100};
// How soon a save the keyring refused is tried again.
constexpr std::chrono::seconds kSaveRetry{10};

} // namespace

QCoro::Task<> AppModel::addMeeting(QString title, double start, qint64 duration, QString link) {
    if (!NewMeetingRule::accepts(title, start, duration, link, now()))
        co_return;
    const std::optional<QString> id =
        Meeting::identity(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), start);
    if (!id)
        co_return;
    const Meeting meeting{*id,
                          title.trimmed(),
                          start,
                          start + double(duration) * 60,
                          ModelTexts::addedCalendar,
                          link.isEmpty() ? std::nullopt : std::optional<QString>(link),
                          QString(MeetingSource::manual),
                          false,
                          false};

    updateProperty(this, m_scheduleSynced, false, &AppModel::scheduleSyncedChanged);
    ++m_scheduleRevision;
    setManualMeetings(m_manualMeetings + QList<Meeting>{meeting});
    persistMeetingChoices();

    if (m_preview) {
        setCalendarEvents(m_calendarEvents + QList<Meeting>{meeting});
        setMeetings(m_meetings + QList<Meeting>{meeting});
        co_return;
    }

    co_await refreshAfterEdit(ModelTexts::addedNotSynced);
}

QCoro::Task<> AppModel::setScheduled(Meeting meeting, bool enabled) {
    QPointer<AppModel> self(this);
    updateProperty(this, m_scheduleSynced, false, &AppModel::scheduleSyncedChanged);
    ++m_scheduleRevision;

    QHash<QString, bool> overrides = m_selectionOverrides;
    overrides.insert(meeting.id, enabled);
    setSelectionOverrides(std::move(overrides));

    if (enabled) {
        // Switched back on, it alerts again even if it was acknowledged, snoozed or sent before.
        setRecord(meeting.id, AlertRecord());
    } else if (m_overlay.eventID() == meeting.id) {
        m_overlay.close();
    }
    persistMeetingChoices();

    QList<Meeting> schedule;
    for (const Meeting& event : std::as_const(m_calendarEvents)) {
        if (MeetingSelection::includes(event, m_selectionOverrides))
            schedule.append(event);
    }
    setMeetings(std::move(schedule));

    if (m_preview)
        co_return;

    if (!enabled && hasPushoverToken()) {
        // Withdraw phone alerts already sent for it.
        const Result<Done, NetworkFailure> untagged =
            co_await m_services.network->cancelTag(meeting.id);
        if (!self)
            co_return;
        Q_UNUSED(untagged)
    }

    co_await refreshAfterEdit(ModelTexts::choiceNotSynced);
}

QCoro::Task<> AppModel::deleteManualMeeting(Meeting meeting) {
    QPointer<AppModel> self(this);
    const auto sameID = [&](const Meeting& m) {
        return m.id == meeting.id;
    };
    if (std::none_of(m_manualMeetings.cbegin(), m_manualMeetings.cend(), sameID))
        co_return;

    co_await setScheduled(meeting, false);
    if (!self)
        co_return;

    QList<Meeting> manual = m_manualMeetings;
    manual.removeIf(sameID);
    setManualMeetings(std::move(manual));
    persistMeetingChoices();

    QList<Meeting> events = m_calendarEvents;
    events.removeIf(sameID);
    setCalendarEvents(std::move(events));
    QList<Meeting> schedule = m_meetings;
    schedule.removeIf(sameID);
    setMeetings(std::move(schedule));
}

QCoro::Task<> AppModel::refreshAfterEdit(QString unsyncedNotice) {
    QPointer<AppModel> self(this);
    while (self && self->m_isRefreshing)
        co_await QCoro::sleepFor(kRefreshPoll);
    if (!self)
        co_return;
    co_await refresh();
    if (!self)
        co_return;
    if (serverConfigured() && !m_scheduleSynced)
        setNotice(unsyncedNotice);
}

void AppModel::persistMeetingChoices() {
    if (m_preview)
        return;

    QJsonObject choices;
    for (auto it = m_selectionOverrides.cbegin(); it != m_selectionOverrides.cend(); ++it)
        choices.insert(it.key(), it.value());
    m_services.settings->setMeetingChoices(QJsonDocument(choices).toJson(QJsonDocument::Compact));

    if (m_manualMeetingsLoaded) {
        const QString manual = QString::fromUtf8(
            QJsonDocument(Meeting::toJsonArray(m_manualMeetings)).toJson(QJsonDocument::Compact));
        saveManualMeetings(manual);
    } else if (!m_manualMeetings.isEmpty()) {
        // Kept in memory until the stored list is read; then merged into it and saved.
        m_manualMeetingsUnsaved = true;
        if (m_manualMeetingsUnreadable)
            setNotice(ModelTexts::addedMeetingsWaitForKeyring);
    }
    save();
}

QCoro::Task<> AppModel::saveManualMeetings(QString manual) {
    QPointer<AppModel> self(this);
    m_manualMeetingsUnsaved = true;
    m_manualSaveRetry = QDeadlineTimer(QDeadlineTimer::Forever);
    const int started = ++m_manualSavesStarted;
    const Result<Done, SecretError> saved =
        co_await m_services.secrets->save(KeyringAccount::manualMeetings, std::move(manual));
    if (!self)
        co_return;
    // Saves finish in order: only the latest one tells whether the keyring holds the list shown.
    if (started != m_manualSavesStarted)
        co_return;
    if (saved) {
        m_manualMeetingsUnsaved = false;
        m_manualSaveFailing = false;
        m_services.settings->removeManualMeetings();
        if (notice() == ModelTexts::keyringFailed)
            setNotice(QString());
    } else {
        m_manualSaveRetry.setRemainingTime(kSaveRetry);
        // Said once, not at every retry: the user may have dismissed it.
        if (!std::exchange(m_manualSaveFailing, true))
            setNotice(ModelTexts::keyringFailed);
    }
}

void AppModel::retryManualMeetingsSave() {
    if (!m_manualMeetingsLoaded || !m_manualMeetingsUnsaved || m_preview)
        return;
    if (!m_manualSaveRetry.hasExpired())
        return;
    saveManualMeetings(QString::fromUtf8(
        QJsonDocument(Meeting::toJsonArray(m_manualMeetings)).toJson(QJsonDocument::Compact)));
}

QString AppModel::keyringStatus() const {
    return m_keyringWaits ? ModelTexts::keyringWaits : QString();
}

void AppModel::noteKeyring() {
    const bool waits =
        m_manualMeetingsUnreadable || (!m_preview && m_services.secrets->waitsForKeyring());
    updateProperty(this, m_keyringWaits, waits, &AppModel::keyringWaitsChanged);
}
