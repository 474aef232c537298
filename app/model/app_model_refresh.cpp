// The refresh cycle: read the calendars, merge them with the server's copy and the manual
// meetings, select the alert schedule, and synchronise with the user's server.

#include "app/model/app_model.h"
#include "app/model/model_texts.h"
#include "app/sources/fantastical_access.h"
#include "core/meeting_selection.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <variant>

namespace {

// A cache untouched this long means Fantastical itself has stopped syncing.
constexpr double kStaleCacheAge = 3600;
// `serverFailures` is forced to this when the server reports it cannot deliver.
constexpr int kBackupFailures = 3;

// The server list first (the first occurrence of an id wins), then every local meeting replacing
// a server meeting with the same id.
QList<Meeting> merged(const QList<Meeting>& server, const QList<Meeting>& local) {
    QList<Meeting> result;
    QHash<QString, qsizetype> position;
    result.reserve(server.size() + local.size());
    position.reserve(server.size() + local.size());
    for (const Meeting& meeting : server) {
        if (position.contains(meeting.id))
            continue;
        position.insert(meeting.id, result.size());
        result.append(meeting);
    }
    for (const Meeting& meeting : local) {
        const auto found = position.constFind(meeting.id);
        if (found != position.cend()) {
            result[*found] = meeting;
        } else {
            position.insert(meeting.id, result.size());
            result.append(meeting);
        }
    }
    return result;
}

QString readFailureMessage(const FantasticalReadFailure& failure) {
    if (const auto* error = std::get_if<FantasticalReadError>(&failure))
        return message(*error);
    return ModelTexts::calendarReadFailed;
}

} // namespace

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
    setIsRefreshing(true);
    QPointer<AppModel> self(this);
    co_await runRefresh();
    if (!self)
        co_return;
    // Whatever happened in the run: an edit made meanwhile makes the next tick refresh at once.
    setIsRefreshing(false);
    const double end = now();
    m_refreshAt = revision == m_scheduleRevision ? end : distantPast;
    setLastRefresh(end);
    Q_EMIT refreshFinished();
}

QCoro::Task<> AppModel::runRefresh() {
    QPointer<AppModel> self(this);
    const int revision = m_scheduleRevision;
    CalendarReader& calendar = *m_services.calendar;

    // Awaited: reading a large store takes longer than a pass of the alert cycle may wait.
    CalendarRead store = co_await calendar.read(now());
    if (!self)
        co_return;
    setCalendarAccess(store.access);
    if (m_calendarAccess)
        setCalendars(store.calendars);
    const QList<Meeting> calendarStoreEvents = std::move(store.events);

    FantasticalReader::ReadResult read =
        co_await m_services.fantastical->read(m_services.settings->excludedCalendars());
    if (!self)
        co_return;

    QList<Meeting> local;
    if (read) {
        // Fantastical is the primary source: the calendar store's events are not used at all.
        const FantasticalSnapshot& snapshot = read.value();
        const double readAt = now();
        setCalendars(snapshot.calendars);
        m_localMeetings = snapshot.events;
        setFreshCalendarEventCount(int(snapshot.events.size()));
        setLastSuccessfulRead(readAt);
        setFantasticalConnected(true);
        if (readAt - snapshot.cacheModifiedAt > kStaleCacheAge)
            setFantasticalStatus(ModelTexts::fantasticalStale);
        else if (snapshot.skipped > 0)
            setFantasticalStatus(ModelTexts::fantasticalSkipped(snapshot.skipped));
        else
            setFantasticalStatus(ModelTexts::fantasticalConnected);
        local = snapshot.events;
    } else {
        setFantasticalConnected(false);
        if (m_calendarAccess) {
            // The last Fantastical meetings keep the schedule alive beside the calendar store.
            setFreshCalendarEventCount(int(calendarStoreEvents.size()));
            local = MeetingSelection::deduplicated(calendarStoreEvents + m_localMeetings);
            setLastSuccessfulRead(now());
            setFantasticalStatus(FantasticalAccess::isSetUp(*m_services.settings)
                                     ? ModelTexts::calendarsFantasticalBlocked
                                     : ModelTexts::calendarsFantasticalNotSetUp);
        } else {
            setFreshCalendarEventCount(0);
            setFantasticalStatus(readFailureMessage(read.error()));
            local = m_localMeetings;
        }
    }

    setCalendarEvents(MeetingSelection::candidates(local, m_serverMeetings, m_manualMeetings,
                                                   m_fantasticalConnected, now()));
    QList<Meeting> chosen = selected();
    setScheduleSynced(false);

    if (!serverConfigured()) {
        setMeetings(chosen);
        setCloudStatus(ModelTexts::localOnly);
        finishSources(now());
        co_return;
    }

    // The server token comes from the keyring, which may take its time (a prompt, a stuck
    // service): waited for here, where only this run waits, rather than inside the request.
    co_await m_services.secrets->fetch(QStringLiteral("server-token"));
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
                                                   m_fantasticalConnected, now()));
    chosen = selected();

    if (m_services.settings->uploadMacSnapshot()) {
        const QJsonObject body{{QStringLiteral("events"), Meeting::toJsonArray(chosen)}};
        Result<OKResponse, NetworkFailure> uploaded = co_await m_services.network->serverPost(
            QStringLiteral("snapshot"), QJsonDocument(body).toJson(QJsonDocument::Compact));
        if (!self)
            co_return;
        if (!uploaded) {
            useFallbackSchedule(chosen);
            finishSources(now());
            co_return;
        }
        // The server holds what was selected when the run began; an edit since then is not there.
        setScheduleSynced(revision == m_scheduleRevision);
    }

    m_serverFailures = 0;
    m_serverMeetings = state.events;

    // Meetings read on a Mac are this computer's own to report; the server's copy of them is old.
    QList<Meeting> keep;
    for (const Meeting& meeting : state.events) {
        if (meeting.source != QLatin1String("mac") &&
            MeetingSelection::includes(meeting, m_selectionOverrides))
            keep.append(meeting);
    }
    setMeetings(MeetingSelection::deduplicated(merged(keep, chosen)));

    const QList<QString> pending(m_pendingAcks.begin(), m_pendingAcks.end());
    for (const QString& id : pending) {
        const QJsonObject body{{QStringLiteral("id"), id}};
        Result<OKResponse, NetworkFailure> sent = co_await m_services.network->serverPost(
            QStringLiteral("ack"), QJsonDocument(body).toJson(QJsonDocument::Compact));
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
    evaluateHealth(state.health);
    save();
    finishSources(now());
}

void AppModel::useFallbackSchedule(const QList<Meeting>& chosen) {
    ++m_serverFailures;
    setCloudStatus(ModelTexts::serverUnreachable);
    // The server's last copy keeps phone-side meetings on the schedule; its copies of meetings
    // read on a Mac stand in only while Fantastical cannot be read here.
    QList<Meeting> fallback;
    for (const Meeting& meeting : m_serverMeetings) {
        if (meeting.source == QLatin1String("mac") && m_fantasticalConnected)
            continue;
        if (MeetingSelection::includes(meeting, m_selectionOverrides))
            fallback.append(meeting);
    }
    QList<Meeting> schedule = merged(fallback, chosen);
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const Meeting& a, const Meeting& b) { return a.start < b.start; });
    setMeetings(std::move(schedule));
}

void AppModel::evaluateHealth(const ServerHealth& health) {
    const bool sourcesOK =
        std::all_of(health.sources.cbegin(), health.sources.cend(),
                    [](const QString& status) { return status == QLatin1String("ok"); });
    QString text = sourcesOK ? ModelTexts::connected : ModelTexts::syncNeedsAttention;
    if (health.directSources == 0)
        text = health.snapshotAge ? ModelTexts::connectedWhileAsleep : ModelTexts::noCalendarsYet;
    // A server that cannot deliver to the phone hands the phone alerts back to this computer.
    const auto cannotDeliver = [&](const QString& reason) {
        setScheduleSynced(false);
        text = reason;
        m_serverFailures = kBackupFailures;
    };
    if (!health.scheduler)
        cannotDeliver(ModelTexts::schedulerStopped);
    if (!health.configured)
        cannotDeliver(ModelTexts::pushoverTokenNeeded);
    if (health.delivery != QLatin1String("ok"))
        cannotDeliver(ModelTexts::deliveryNeedsAttention);
    setCloudStatus(text);
}

void AppModel::finishSources(double now) {
    setStatus(ModelTexts::meetingsScheduled(scheduledMeetings().size()));

    const std::optional<QString>& shown = m_overlay.eventID();
    if (!shown)
        return;
    const auto current =
        std::find_if(m_meetings.cbegin(), m_meetings.cend(),
                     [&](const Meeting& m) { return m.id == *shown && m.eligible(now); });
    if (current == m_meetings.cend() || recordOf(*shown).acknowledged)
        m_overlay.close();
}

void AppModel::storePendingAcks() {
    m_services.settings->setPendingAcks(QStringList(m_pendingAcks.begin(), m_pendingAcks.end()));
}

void AppModel::noteServerConfigured() {
    const bool configured = serverConfigured();
    if (configured == m_serverConfiguredHeard)
        return;
    m_serverConfiguredHeard = configured;
    Q_EMIT serverConfiguredChanged();
}

QCoro::Task<> AppModel::connectCalendar() {
    if (!m_services.calendar)
        co_return;
    const Result<bool, CalendarAccessError> asked = m_services.calendar->requestAccess();
    if (!asked) {
        setNotice(ModelTexts::accessFailed);
        co_return;
    }
    const bool granted = asked.value();
    setCalendarAccess(granted);
    if (!granted)
        setNotice(ModelTexts::accessOff);
    co_await refresh();
}
