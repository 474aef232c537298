/*
 * Holds the state the interface shows and keeps it in step with the settings, the ledger file and
 * the alert overlay. The constructor loads the saved state, then either shows one sample meeting
 * or starts the timers and signals that drive refreshes and alerts. Changes go through setters
 * that announce them; those that affect which meetings are scheduled also drop a cached list,
 * which is rebuilt when next asked for. The request methods take ids and plain values from the
 * views and pass them on to the methods that do the work. A preview neither loads nor writes the
 * ledger or the pause.
 */
#include "app/model/app_model.h"

#include "app/model/model_texts.h"
#include "app/model/property_update.h"
#include "app/platform/app_folder.h"
#include "app/sources/fantastical_access.h"
#include "core/credentials.h"
#include "core/meeting_selection.h"
#include "core/pause_choice.h"
#include "core/meeting_source.h"
#include "core/stored_schedule.h"

#include <QFile>
#include <QJSEngine>
#include <QQmlEngine>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <utility>

QPointer<AppModel> AppModel::s_instance;

namespace {

using namespace std::chrono_literals;

// An absent time becomes an invalid QVariant, which QML sees as undefined rather than as the time
// 0.
QVariant optionalTime(std::optional<double> time) {
    return time ? QVariant(*time) : QVariant();
}

} // namespace

// The panels and the sound move on into the overlay, so `m_services` must not be used for them
// afterwards. The sound setting is asked for through a callback, so a change in the settings
// counts without rebuilding the overlay.
AppModel::AppModel(AppServices services, bool preview, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_preview(preview),
      m_status(ModelTexts::initialStatus), m_cloudStatus(ModelTexts::notConnected),
      m_overlay(std::move(m_services.panels), std::move(m_services.sound),
                [settings = m_services.settings.get()] { return settings->soundEnabled(); }) {
    connect(&m_overlay, &Overlay::eventIDChanged, this, &AppModel::alertVisibleChanged);
    connect(&m_manualStore, &ManualMeetingStore::unreadableChanged, this, &AppModel::noteKeyring);
    connect(&m_manualStore, &ManualMeetingStore::loaded, this, &AppModel::manualMeetingsLoaded);
    connect(&m_manualStore, &ManualMeetingStore::saved, this, [this] {
        if (notice() == ModelTexts::keyringFailed)
            setNotice(QString());
    });
    connect(&m_manualStore, &ManualMeetingStore::saveFailed, this,
            [this] { setNotice(ModelTexts::keyringFailed); });
    // The look interval is capped at one second but follows a shorter retry: a first retry of 30 s
    // gives 1 s, one of 200 ms gives 200 ms.
    m_manualStore.setRetryTiming(
        {.first = m_services.refusedSaveRetry,
         .longest = m_services.refusedSaveRetryLongest,
         .look = std::min(m_services.refusedSaveRetry, std::chrono::milliseconds(1000))});
    // A retry may put the keyring's unlock prompt up, never over an alert.
    m_manualStore.setMayPrompt([this] { return !alertVisible(); });

    const QStringList pending = m_services.settings->pendingAcks();
    m_pendingAcks = QSet<QString>(pending.begin(), pending.end());

    // This has to come before the alert cycle starts, so that the first pass already knows the
    // records, the pause and the choices.
    if (!m_preview)
        loadSavedState();

    m_calendarAccess = m_services.calendar && m_services.calendar->hasFullAccess();
    if (m_services.calendar)
        m_calendarPlaces = m_services.calendar->places();
    m_fantasticalSetUp = !m_preview && FantasticalAccess::isSetUp(*m_services.settings);
    notePhoneAlerts();
    m_fantasticalStatus =
        m_fantasticalSetUp ? ModelTexts::connectingFantastical : ModelTexts::readingCalendars;

    if (m_preview)
        showPreviewMeeting();
    else
        startAlertCycle();
}

AppModel::~AppModel() = default;

// Fills the members directly instead of through the setters: nothing observes the model during
// construction, and setPausedUntil() would write the value just read back to the settings. A
// missing or blank ledger simply leaves the records empty, without a notice.
void AppModel::loadSavedState() {
    QFile ledger(m_services.ledgerPath);
    if (ledger.open(QIODevice::ReadOnly)) {
        const QByteArray stored = ledger.readAll();
        // Closed before decoding, because keepAside() may rename this file.
        ledger.close();
        if (std::optional<Records> records = AcknowledgmentLedger::decode(stored)) {
            m_records = std::move(*records);
        } else if (!stored.trimmed().isEmpty()) {
            // Never overwritten by the next save without a copy.
            if (const std::optional<QString> aside =
                    AcknowledgmentLedger::keepAside(m_services.ledgerPath, now()))
                setNotice(ModelTexts::ledgerKeptAside(*aside));
        }
    }

    // A pause that ran out while the program was not running ends at the first pass.
    m_pausedUntil = m_services.settings->pausedUntil();

    // Choices that cannot be decoded are passed over, leaving no overrides.
    if (std::optional<QByteArray> choices = m_services.settings->meetingChoices()) {
        if (std::optional<QHash<QString, bool>> decoded = StoredSchedule::choices(*choices))
            m_selectionOverrides = std::move(*decoded);
    }
}

// Clears the waiting notice only while it is still the one shown, so a later message about
// something else is not wiped out.
void AppModel::manualMeetingsLoaded(bool waited, bool changed) {
    if (waited && notice() == ModelTexts::addedMeetingsWaitForKeyring)
        setNotice(QString());
    noteKeyring();
    if (changed)
        forceRefreshAtNextTick();
    if (m_manualStore.unsaved())
        persistMeetingChoices();
}

// The calendar's change signal is connected before anything is read, so a change during the first
// refresh is not missed. The calendar, the wake signal and the activity are optional; the timers
// run without them.
void AppModel::startAlertCycle() {
    if (m_services.activity)
        m_services.activity->begin(ModelTexts::activityReason);
    if (m_services.calendar) {
        connect(m_services.calendar.get(), &CalendarReader::storeChanged, this,
                &AppModel::forceRefreshAtNextTick);
    }
    m_manualStore.load();
    // Queued, so the first run starts once the model is fully built and its observers attached.
    QMetaObject::invokeMethod(this, &AppModel::requestRefresh, Qt::QueuedConnection);
    m_timer.setInterval(m_services.tickInterval);
    // A new pass every interval, even while an earlier one waits for a refresh: the screen and
    // phone checks never queue behind a slow network.
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
    m_nextDue.setSingleShot(true);
    // Qt's default coarse timer may be off by five percent, which is 3 s on a wait of one minute;
    // an alert due at a set moment needs the precise kind.
    m_nextDue.setTimerType(Qt::PreciseTimer);
    connect(&m_nextDue, &QTimer::timeout, this, [this] { showFirstDue(now()); });
    if (m_services.wake) {
        connect(m_services.wake.get(), &SystemWake::woke, this, &AppModel::forceRefreshAtNextTick);
        // What the calendars keep copies of may have changed while the computer slept.
        if (m_services.calendar)
            connect(m_services.wake.get(), &SystemWake::woke, m_services.calendar.get(),
                    &CalendarReader::refetch);
    }
}

void AppModel::showPreviewMeeting() {
    // The sample starts one minute from now and lasts 1800 s, half an hour.
    const double start = now() + 60;
    m_meetings = {Meeting{QStringLiteral("preview"),
                          QStringLiteral("Product planning with the team"), start, start + 1800,
                          QStringLiteral("Work"), QStringLiteral("https://zoom.us/j/5550100200"),
                          QString(MeetingSource::mac), false, false}};
    m_status = ModelTexts::previewStatus;
}

// Only marks the refresh as due and reads nothing itself, so a burst of change signals between two
// ticks costs one mark. A refresh already running may have read the calendars before the change,
// hence the second flag, which is false when none is running.
void AppModel::forceRefreshAtNextTick() {
    m_refreshAt = distantPast;
    m_refreshAgain = m_isRefreshing;
}

// ---- QML ----

void AppModel::setInstance(AppModel* model) {
    // Must be called before the QML engine first asks for the singleton, since create() relies on
    // the instance being set. The pointer is a QPointer and turns null once the model is
    // destroyed.
    s_instance = model;
}

AppModel* AppModel::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(qmlEngine)
    Q_UNUSED(jsEngine)
    Q_ASSERT(s_instance);
    // The shell owns the model for the life of the process; the engine must never delete it.
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

// ---- Setters ----

void AppModel::setNotice(const QString& notice) {
    updateProperty(this, m_notice, notice, &AppModel::noticeChanged);
}

// An absent value ends the pause. The early return also spares the settings a write when nothing
// changed.
void AppModel::setPausedUntil(std::optional<double> until) {
    if (until == m_pausedUntil)
        return;
    updateProperty(this, m_pausedUntil, until, &AppModel::pausedUntilChanged);
    // Kept, so that a pause until tomorrow still holds after a restart or a crash.
    if (!m_preview)
        m_services.settings->setPausedUntil(until);
}

// Lists are announced only when they differ: a refresh of calendars that did not change finds
// the same meetings every 30 seconds, and each announcement has the tray, the views' lists and
// the schedule work again. Comparing costs less than any of them.
void AppModel::setMeetings(QList<Meeting> meetings) {
    if (Meeting::identical(meetings, m_meetings))
        return;
    // The new list is in place before the signal goes out, so a listener that reads the meetings
    // from its handler gets the new ones.
    m_meetings = std::move(meetings);
    Q_EMIT meetingsChanged();
    scheduleInputsChanged();
}

// Leaves the cache of scheduled meetings alone, because that list is built from `m_meetings` and
// not from these events.
void AppModel::setCalendarEvents(QList<Meeting> events) {
    if (Meeting::identical(events, m_calendarEvents))
        return;
    m_calendarEvents = std::move(events);
    Q_EMIT calendarEventsChanged();
}

void AppModel::setSelectionOverrides(QHash<QString, bool> overrides) {
    m_selectionOverrides = std::move(overrides);
    scheduleInputsChanged();
}

void AppModel::setManualMeetings(QList<Meeting> meetings) {
    m_manualStore.setMeetings(std::move(meetings));
}

void AppModel::setRecords(Records records) {
    m_records = std::move(records);
    scheduleInputsChanged();
}

void AppModel::setRecord(const QString& id, const AlertRecord& record) {
    m_records.insert(id, record);
    scheduleInputsChanged();
}

// Call this after changing the meetings, the overrides or the records, the three inputs of
// scheduledMeetings(). The cache is dropped before the signal, or a listener asking at once would
// get the old list.
void AppModel::scheduleInputsChanged() {
    m_scheduledCache.reset();
    Q_EMIT scheduledMeetingsChanged();
}

void AppModel::setLastSuccessfulRead(double when) {
    m_lastSuccessfulRead = when;
    Q_EMIT lastSuccessfulReadChanged();
}

void AppModel::setLastRefresh(double when) {
    m_lastRefresh = when;
}

// ---- Computed ----

bool AppModel::serverConfigured() const {
    return !m_services.settings->serverURL().isEmpty();
}

bool AppModel::isScheduled(const Meeting& meeting) const {
    return MeetingSelection::isScheduled(meeting, m_selectionOverrides, m_records);
}

QList<Meeting> AppModel::scheduledMeetings() const {
    // The optional tells "not worked out yet" from "nothing is scheduled", so an empty result is
    // cached too.
    if (!m_scheduledCache) {
        QList<Meeting> scheduled;
        for (const Meeting& meeting : m_meetings) {
            if (isScheduled(meeting))
                scheduled.append(meeting);
        }
        m_scheduledCache = std::move(scheduled);
    }
    return *m_scheduledCache;
}

// An id found in none of the lists counts as not scheduled.
bool AppModel::isScheduled(const QString& id) const {
    const std::optional<Meeting> meeting = findMeeting(id);
    return meeting && isScheduled(*meeting);
}

std::optional<Meeting> AppModel::findMeeting(const QString& id) const {
    // The order decides when an id is in more than one list: a calendar event wins over a meeting,
    // and both win over the manual store. The result is a copy, so it stays valid when the lists
    // are replaced.
    for (const QList<Meeting>* list : {&m_calendarEvents, &m_meetings, &m_manualStore.meetings()}) {
        for (const Meeting& meeting : *list) {
            if (meeting.id == id)
                return meeting;
        }
    }
    return std::nullopt;
}

// An unknown id yields a default record and adds nothing to the hash.
AlertRecord AppModel::recordOf(const QString& id) const {
    return m_records.value(id);
}

// ---- Persistence ----

void AppModel::save() {
    if (m_preview)
        return;
    // The size is checked here as well as in pruned(), because setRecords() announces a change
    // even when the records are the same. With 2000 records nothing happens; with 2001 the old
    // ones go, though more than 2000 may remain if they are recent.
    if (m_records.size() > AcknowledgmentLedger::pruneAbove)
        setRecords(AcknowledgmentLedger::pruned(m_records, now()));
    QByteArray ledger = AcknowledgmentLedger::encode(m_records);
    // QJsonObject keeps its keys sorted, so equal records give equal bytes whatever the order of
    // the hash, and an unchanged ledger costs no disk write.
    if (ledger == m_ledgerWritten)
        return;
    if (!AppFolder::writeAtomically(m_services.ledgerPath, ledger)) {
        setNotice(ModelTexts::saveFailed);
        return;
    }
    // Remembered only after a successful write, so that after a failure the next save tries again
    // even if the records have not changed.
    m_ledgerWritten = std::move(ledger);
}

// ---- Pause ----

void AppModel::pauseAlerts() {
    // The pause is set before the overlay closes, so whatever reacts to the closing already finds
    // alerts paused.
    setPausedUntil(now() + pauseLength);
    m_overlay.close();
}

void AppModel::pauseAlertsFor(const QString& choice) {
    // A key that stands for no choice changes nothing and leaves an open alert up.
    if (const std::optional<PauseChoice> chosen = PauseChoices::fromKey(choice))
        pauseAlertsFor(*chosen);
}

void AppModel::pauseAlertsFor(PauseChoice choice) {
    // The time zone is looked up at each call, so an end that depends on the local day follows a
    // computer that has moved to another zone.
    setPausedUntil(PauseChoices::until(choice, now(), QTimeZone::systemTimeZone()));
    m_overlay.close();
}

void AppModel::resumeAlerts() {
    setPausedUntil(std::nullopt);
}

// ---- Start at login ----

void AppModel::enableLogin() {
    LoginItem* login = m_services.loginItem.get();
    if (login && login->agentInstalled()) {
        setNotice(ModelTexts::loginAlreadyConfigured);
    } else {
        // Without a login item the answer is the same as when registering was refused.
        setNotice(login && login->registerAtLogin() ? ModelTexts::loginRegistered
                                                    : ModelTexts::loginRefused);
    }
    // Sent even after a refusal, so that a switch the user has just flipped reads the real state
    // again and goes back.
    Q_EMIT startsAtLoginChanged();
}

bool AppModel::startsAtLogin() const {
    const LoginItem* login = m_services.loginItem.get();
    return !m_preview && login && login->startsAtLogin();
}

void AppModel::setStartsAtLogin(bool on) {
    if (on) {
        enableLogin();
        return;
    }
    LoginItem* login = m_services.loginItem.get();
    // A missing login item is reported as a failed removal too.
    if (!login || !login->unregisterAtLogin())
        setNotice(ModelTexts::loginNotRemoved);
    Q_EMIT startsAtLoginChanged();
}

// ---- Views ----

void AppModel::requestRefresh() {
    // Asked for by the user (or at start): calendars kept as copies are fetched anew too, which
    // the periodic refresh never does.
    if (m_services.calendar && !m_preview)
        m_services.calendar->refetch();
    refresh();
}

void AppModel::requestConnectCalendar() {
    connectCalendar();
}

void AppModel::requestAcknowledge(const QString& id) {
    acknowledge(id);
}

void AppModel::requestAddMeeting(const QString& title, double start, qint64 duration,
                                 const QString& link) {
    addMeeting(title, start, duration, link);
}

void AppModel::requestSetScheduled(const QString& id, bool enabled) {
    // The views hold only ids, which may be out of date after a refresh; a meeting that is gone is
    // ignored.
    if (std::optional<Meeting> meeting = findMeeting(id))
        setScheduled(*meeting, enabled);
}

void AppModel::requestDeleteManualMeeting(const QString& id) {
    if (std::optional<Meeting> meeting = findMeeting(id))
        deleteManualMeeting(*meeting);
}

QVariant AppModel::lastSuccessfulReadForView() const {
    return optionalTime(m_lastSuccessfulRead);
}

QVariant AppModel::pausedUntilForView() const {
    return optionalTime(m_pausedUntil);
}
