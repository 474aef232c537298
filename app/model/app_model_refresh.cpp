// The refresh cycle: read the calendars, merge them with the server's copy and the manual
// meetings, select the alert schedule, and synchronise with the user's server.

#include "app/model/app_model.h"
#include "app/model/model_texts.h"
#include "app/model/property_update.h"
#include "app/sources/fantastical_access.h"
#include "core/credentials.h"
#include "core/meeting_selection.h"
#include "core/schedule_merge.h"
#include "core/server_health_rule.h"

#include <algorithm>
#include <variant>

namespace {

// A cache untouched this long means Fantastical itself has stopped syncing.
constexpr double kStaleCacheAge = 3600;
// `serverFailures` is forced to this when the server reports it cannot deliver.
constexpr int kBackupFailures = 3;

// A FantasticalReadError has a text of its own; every other kind of failure in the variant gets
// the general one.
QString readFailureMessage(const FantasticalReadFailure& failure) {
    if (const auto* error = std::get_if<FantasticalReadError>(&failure))
        return message(*error);
    return ModelTexts::calendarReadFailed;
}

} // namespace

// Filters m_calendarEvents as it stands, so setCalendarEvents() has to run first whenever the
// sources have changed.
QList<Meeting> AppModel::selected() const {
    QList<Meeting> result;
    for (const Meeting& meeting : m_calendarEvents) {
        if (MeetingSelection::includes(meeting, m_selectionOverrides))
            result.append(meeting);
    }
    return result;
}

QCoro::Task<> AppModel::refresh() {
    if (m_isRefreshing || m_preview)
        co_return;
    noteServerConfigured();
    const int revision = m_scheduleRevision;
    updateProperty(this, m_isRefreshing, true, &AppModel::isRefreshingChanged);
    QPointer<AppModel> self(this);
    co_await runRefresh();
    if (!self)
        co_return;
    // Whatever happened in the run: an edit made meanwhile, or a change the calendars reported,
    // makes the next tick refresh at once.
    updateProperty(this, m_isRefreshing, false, &AppModel::isRefreshingChanged);
    const double end = now();
    m_refreshAt = revision == m_scheduleRevision && !m_refreshAgain ? end : distantPast;
    m_refreshAgain = false;
    setLastRefresh(end);
    // The refresh may have brought a meeting due before the next pass.
    lookAgainAtNextDue(end);
    Q_EMIT refreshFinished();
}

QCoro::Task<> AppModel::runRefresh() {
    QPointer<AppModel> self(this);
    const int revision = m_scheduleRevision;
    CalendarReader& calendar = *m_services.calendar;

    // Both sources are asked at once and neither waits for the other; each bounds its own wait
    // and answers with its last meetings when late.
    QCoro::Task<CalendarRead> storeReading = calendar.read(now());
    QCoro::Task<FantasticalReader::ReadResult> fantasticalReading =
        m_services.fantastical->read(m_services.settings->excludedCalendars());
    CalendarRead store = co_await std::move(storeReading);
    if (!self)
        co_return;
    updateProperty(this, m_calendarAccess, store.access, &AppModel::calendarAccessChanged);
    if (m_calendarAccess)
        updateProperty(this, m_calendars, store.calendars, &AppModel::calendarsChanged);
    updateProperty(this, m_calendarPlaces, calendar.places(), &AppModel::calendarsChanged);
    noteCalendarHealth(store);
    const QList<Meeting> calendarStoreEvents = std::move(store.events);

    FantasticalReader::ReadResult read = co_await std::move(fantasticalReading);
    if (!self)
        co_return;
    // A folder chosen or copied since the last read, or a read that found the cache, makes
    // Fantastical's statuses count again.
    m_fantasticalRead = m_fantasticalRead || bool(read);
    const bool fantasticalSetUp =
        m_fantasticalRead || FantasticalAccess::isSetUp(*m_services.settings);
    if (fantasticalSetUp != m_fantasticalSetUp) {
        m_fantasticalSetUp = fantasticalSetUp;
        Q_EMIT fantasticalStatusChanged();
    }

    QList<Meeting> local;
    if (read) {
        // Fantastical is the primary source: the calendar store's events are not used at all.
        const FantasticalSnapshot& snapshot = read.value();
        const double readAt = now();
        updateProperty(this, m_calendars, snapshot.calendars, &AppModel::calendarsChanged);
        m_localMeetings = snapshot.events;
        updateProperty(this, m_freshCalendarEventCount, int(snapshot.events.size()),
                       &AppModel::freshCalendarEventCountChanged);
        setLastSuccessfulRead(readAt);
        updateProperty(this, m_fantasticalConnected, true, &AppModel::fantasticalConnectedChanged);
        if (readAt - snapshot.cacheModifiedAt > kStaleCacheAge)
            updateProperty(this, m_fantasticalStatus, ModelTexts::fantasticalStale,
                           &AppModel::fantasticalStatusChanged);
        else if (snapshot.skipped > 0)
            updateProperty(this, m_fantasticalStatus,
                           ModelTexts::fantasticalSkipped(snapshot.skipped),
                           &AppModel::fantasticalStatusChanged);
        else
            updateProperty(this, m_fantasticalStatus, ModelTexts::fantasticalConnected,
                           &AppModel::fantasticalStatusChanged);
        local = snapshot.events;
    } else {
        updateProperty(this, m_fantasticalConnected, false, &AppModel::fantasticalConnectedChanged);
        if (m_calendarAccess) {
            // The last Fantastical meetings keep the schedule alive beside the calendar store.
            updateProperty(this, m_freshCalendarEventCount, int(calendarStoreEvents.size()),
                           &AppModel::freshCalendarEventCountChanged);
            local = m_storeDeduplication(calendarStoreEvents + m_localMeetings);
            setLastSuccessfulRead(now());
            updateProperty(this, m_fantasticalStatus,
                           m_fantasticalSetUp      ? ModelTexts::calendarsFantasticalBlocked
                           : m_calendars.isEmpty() ? ModelTexts::noCalendarsFound(m_calendarPlaces)
                                                   : ModelTexts::calendarsConnected,
                           &AppModel::fantasticalStatusChanged);
        } else {
            updateProperty(this, m_freshCalendarEventCount, 0,
                           &AppModel::freshCalendarEventCountChanged);
            // A reader that failed for want of a Mac application is nothing to report.
            updateProperty(this, m_fantasticalStatus,
                           m_fantasticalSetUp ? readFailureMessage(read.error())
                                              : ModelTexts::initialStatus,
                           &AppModel::fantasticalStatusChanged);
            local = m_localMeetings;
        }
    }

    setCalendarEvents(MeetingSelection::candidates(local, m_serverMeetings,
                                                   m_manualStore.meetings(), m_fantasticalConnected,
                                                   now(), m_candidatesDeduplication));
    QList<Meeting> chosen = selected();
    updateProperty(this, m_scheduleSynced, false, &AppModel::scheduleSyncedChanged);

    if (!serverConfigured()) {
        setMeetings(chosen);
        updateProperty(this, m_cloudStatus, ModelTexts::localOnly, &AppModel::cloudStatusChanged);
        finishSources(now());
        co_return;
    }

    // The server token comes from the keyring, which may take its time (a prompt, a stuck
    // service): waited for here, where only this run waits, rather than inside the request.
    co_await m_services.secrets->fetch(QString(KeyringAccount::serverToken));
    if (!self)
        co_return;
    Result<ServerState, NetworkFailure> fetched = co_await m_services.network->serverState();
    if (!self)
        co_return;
    if (!fetched) {
        useFallbackSchedule(chosen);
        finishSources(now());
        co_return;
    }
    const ServerState& state = fetched.value();

    setCalendarEvents(MeetingSelection::candidates(m_calendarEvents, state.events, {},
                                                   m_fantasticalConnected, now(),
                                                   m_withServerDeduplication));
    chosen = selected();

    if (m_services.settings->uploadMacSnapshot()) {
        Result<OKResponse, NetworkFailure> uploaded =
            co_await m_services.network->uploadSnapshot(chosen);
        if (!self)
            co_return;
        if (!uploaded) {
            useFallbackSchedule(chosen);
            finishSources(now());
            co_return;
        }
        // The server holds what was selected when the run began; an edit since then is not there.
        updateProperty(this, m_scheduleSynced, revision == m_scheduleRevision,
                       &AppModel::scheduleSyncedChanged);
    }

    m_serverFailures = 0;
    m_serverMeetings = state.events;
    setMeetings(ScheduleMerge::withServer(state.events, chosen, m_selectionOverrides));

    const QList<QString> pending(m_pendingAcks.begin(), m_pendingAcks.end());
    for (const QString& id : pending) {
        Result<OKResponse, NetworkFailure> sent = co_await m_services.network->acknowledge(id);
        if (!self)
            co_return;
        if (!sent) {
            useFallbackSchedule(chosen);
            finishSources(now());
            co_return;
        }
        m_pendingAcks.remove(id);
        storePendingAcks();
    }

    if (!state.acknowledged.isEmpty()) {
        Records records = m_records;
        for (const QString& id : state.acknowledged) {
            AlertRecord record = records.value(id);
            record.acknowledged = true;
            records.insert(id, record);
        }
        setRecords(std::move(records));
    }
    applyHealth(state.health);
    save();
    finishSources(now());
}

// Counts the failure and builds the schedule from the server's last known meetings and the local
// choice. The third failure in a row makes localPhoneBackup() true.
void AppModel::useFallbackSchedule(const QList<Meeting>& chosen) {
    ++m_serverFailures;
    updateProperty(this, m_cloudStatus, ModelTexts::serverUnreachable,
                   &AppModel::cloudStatusChanged);
    setMeetings(ScheduleMerge::fallback(m_serverMeetings, chosen, m_selectionOverrides,
                                        m_fantasticalConnected));
}

void AppModel::applyHealth(const ServerHealth& health) {
    const ServerHealthRule::Verdict verdict =
        ServerHealthRule::judge({.configured = health.configured,
                                 .sources = health.sources,
                                 .hasSnapshot = health.snapshotAge.has_value(),
                                 .delivery = health.delivery,
                                 .scheduler = health.scheduler,
                                 .directSources = health.directSources});
    // The server answers but cannot be relied on for phone alerts. Setting the count to 3 passes
    // the threshold of 2 immediately, without waiting for three failed runs.
    if (verdict.phoneBackup) {
        updateProperty(this, m_scheduleSynced, false, &AppModel::scheduleSyncedChanged);
        m_serverFailures = kBackupFailures;
    }
    updateProperty(this, m_cloudStatus, ModelTexts::serverHealth(verdict.status),
                   &AppModel::cloudStatusChanged);
}

void AppModel::noteCalendarHealth(const CalendarRead& read) {
    QStringList problems;
    if (!read.unreadable.isEmpty())
        problems.append(ModelTexts::calendarsUnreadable(read.unreadable));
    if (!read.late.isEmpty())
        problems.append(ModelTexts::sourcesLate(read.late));
    if (!read.stale.isEmpty())
        problems.append(ModelTexts::calendarsStale(read.stale));
    const QString health = problems.join(QLatin1Char(' '));
    // Told once when it starts or changes, not at every refresh while it lasts.
    if (!health.isEmpty() && health != m_calendarHealth)
        setNotice(health);
    updateProperty(this, m_calendarHealth, health, &AppModel::calendarHealthChanged);
}

// An alert on screen closes only for what the user did or what a source said: the calendar
// sources keep the last meetings of a calendar that failed or is late, so a meeting missing here
// was removed, moved or cancelled by a source that answered.
void AppModel::finishSources(double now) {
    updateProperty(this, m_status, ModelTexts::meetingsScheduled(scheduledMeetings().size()),
                   &AppModel::statusChanged);

    const std::optional<QString>& shown = m_overlay.eventID();
    if (!shown || m_sampleShown)
        return;
    const auto current =
        std::find_if(m_meetings.cbegin(), m_meetings.cend(),
                     [&](const Meeting& m) { return m.id == *shown && m.eligible(now); });
    if (current == m_meetings.cend() || recordOf(*shown).acknowledged)
        m_overlay.close();
}

// Writes the whole set each time, so it has to follow every insert and remove; otherwise a restart
// would lose an acknowledgment or send a confirmed one again.
void AppModel::storePendingAcks() {
    m_services.settings->setPendingAcks(QStringList(m_pendingAcks.begin(), m_pendingAcks.end()));
}

void AppModel::noteServerConfigured() {
    const bool configured = serverConfigured();
    if (configured == m_serverConfiguredHeard)
        return;
    m_serverConfiguredHeard = configured;
    Q_EMIT serverConfiguredChanged();
    notePhoneAlerts();
}

QCoro::Task<> AppModel::connectCalendar() {
    if (!m_services.calendar)
        co_return;
    const Result<bool, CalendarAccessError> asked = m_services.calendar->requestAccess();
    // A failed request stops here, while a refusal below is only reported: the refresh still runs,
    // since Fantastical may supply meetings without calendar access.
    if (!asked) {
        setNotice(ModelTexts::accessFailed);
        co_return;
    }
    const bool granted = asked.value();
    updateProperty(this, m_calendarAccess, granted, &AppModel::calendarAccessChanged);
    if (!granted)
        setNotice(ModelTexts::accessOff);
    co_await refresh();
}
