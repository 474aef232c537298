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

// The pause between looks at m_isRefreshing in refreshAfterEdit().
constexpr std::chrono::milliseconds kRefreshPoll{100};

} // namespace

QCoro::Task<> AppModel::addMeeting(QString title, double start, qint64 duration, QString link) {
    if (!NewMeetingRule::accepts(title, start, duration, link, now()))
        co_return;
    // The identity combines a fresh random UUID with the start, so two meetings with the same
    // title and time stay distinct. Without an identity nothing is added.
    const std::optional<QString> id =
        Meeting::identity(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), start);
    if (!id)
        co_return;
    // The duration is in minutes and the times in seconds: 30 ends the meeting 1800 after its
    // start.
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
    // A refresh already running compares this number with the one it began with. A difference
    // keeps it from marking the schedule as synced and makes the next refresh due at once.
    ++m_scheduleRevision;
    setManualMeetings(m_manualStore.meetings() + QList<Meeting>{meeting});
    persistMeetingChoices();

    // refresh() does nothing in a preview, so the meeting goes straight into both lists.
    if (m_preview) {
        setCalendarEvents(m_calendarEvents + QList<Meeting>{meeting});
        setMeetings(m_meetings + QList<Meeting>{meeting});
        co_return;
    }

    co_await refreshAfterEdit(ModelTexts::addedNotSynced);
}

// Records the choice, applies it to the lists at once and only then talks to the network. The
// meeting is taken by value because the coroutine still needs it after it has suspended.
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

    // Rebuilt from all calendar events, not from m_meetings, so that a meeting switched back on
    // returns without waiting for a refresh.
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
        // A failed withdrawal is not reported and does not stop the refresh.
        Q_UNUSED(untagged)
    }

    co_await refreshAfterEdit(ModelTexts::choiceNotSynced);
}

QCoro::Task<> AppModel::deleteManualMeeting(Meeting meeting) {
    QPointer<AppModel> self(this);
    const auto sameID = [&](const Meeting& m) {
        return m.id == meeting.id;
    };
    // Only meetings added by hand can be deleted; for others nothing changes, not even their
    // switch.
    const QList<Meeting>& added = m_manualStore.meetings();
    if (std::none_of(added.cbegin(), added.cend(), sameID))
        co_return;

    // Switching off first closes its alert, withdraws phone alerts and refreshes while the meeting
    // is still stored. The override set here remains after the deletion.
    co_await setScheduled(meeting, false);
    if (!self)
        co_return;

    // Read again, since the stored meetings may have changed during the wait.
    QList<Meeting> manual = m_manualStore.meetings();
    manual.removeIf(sameID);
    setManualMeetings(std::move(manual));
    persistMeetingChoices();

    // The refresh inside setScheduled() still found the meeting in the manual store, so it has to
    // be taken out of both lists here too.
    QList<Meeting> events = m_calendarEvents;
    events.removeIf(sameID);
    setCalendarEvents(std::move(events));
    QList<Meeting> schedule = m_meetings;
    schedule.removeIf(sameID);
    setMeetings(std::move(schedule));
}

QCoro::Task<> AppModel::refreshAfterEdit(QString unsyncedNotice) {
    QPointer<AppModel> self(this);
    // refresh() returns at once while another runs, and that one may have collected its meetings
    // before the edit. Waiting for its end gives the edit a run of its own.
    while (self && self->m_isRefreshing)
        co_await QCoro::sleepFor(kRefreshPoll);
    if (!self)
        co_return;
    co_await refresh();
    if (!self)
        co_return;
    // Without a server there is nothing to sync with, so no notice is due.
    if (serverConfigured() && !m_scheduleSynced)
        setNotice(unsyncedNotice);
}

void AppModel::persistMeetingChoices() {
    if (m_preview)
        return;

    // One entry per meeting id, true for switched on and false for switched off; meetings without
    // an override are not listed.
    QJsonObject choices;
    for (auto it = m_selectionOverrides.cbegin(); it != m_selectionOverrides.cend(); ++it)
        choices.insert(it.key(), it.value());
    m_services.settings->setMeetingChoices(QJsonDocument(choices).toJson(QJsonDocument::Compact));

    m_manualStore.save();
    if (m_manualStore.unreadable() && !m_manualStore.meetings().isEmpty())
        setNotice(ModelTexts::addedMeetingsWaitForKeyring);
    save();
}

QString AppModel::keyringStatus() const {
    return m_keyringWaits ? ModelTexts::keyringWaits : QString();
}

void AppModel::noteKeyring() {
    // The secrets are not asked in a preview.
    const bool waits =
        m_manualStore.unreadable() || (!m_preview && m_services.secrets->waitsForKeyring());
    updateProperty(this, m_keyringWaits, waits, &AppModel::keyringWaitsChanged);
}
