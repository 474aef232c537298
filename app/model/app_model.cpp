#include "app/model/app_model.h"

#include "app/model/model_texts.h"
#include "app/model/property_update.h"
#include "app/platform/app_folder.h"
#include "core/credentials.h"
#include "core/meeting_selection.h"
#include "core/meeting_source.h"
#include "core/stored_schedule.h"

#include <QFile>
#include <QJSEngine>
#include <QQmlEngine>

#include <algorithm>
#include <chrono>
#include <utility>

QPointer<AppModel> AppModel::s_instance;

namespace {

using namespace std::chrono_literals;

// How soon a keyring that could not be read, or refused a save, is tried again.
constexpr auto kKeyringRetry = 5s;

QVariant optionalTime(std::optional<double> time) {
    return time ? QVariant(*time) : QVariant();
}

} // namespace

AppModel::AppModel(AppServices services, bool preview, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_preview(preview),
      m_status(ModelTexts::initialStatus), m_fantasticalStatus(ModelTexts::connectingFantastical),
      m_cloudStatus(ModelTexts::notConnected),
      m_overlay(std::move(m_services.panels), std::move(m_services.sound),
                [settings = m_services.settings.get()] { return settings->soundEnabled(); }) {
    connect(&m_overlay, &Overlay::eventIDChanged, this, &AppModel::alertVisibleChanged);

    const QStringList pending = m_services.settings->pendingAcks();
    m_pendingAcks = QSet<QString>(pending.begin(), pending.end());

    if (!m_preview)
        loadSavedState();

    m_calendarAccess = m_services.calendar && m_services.calendar->hasFullAccess();

    if (m_preview)
        showPreviewMeeting();
    else
        startAlertCycle();
}

AppModel::~AppModel() = default;

void AppModel::loadSavedState() {
    QFile ledger(m_services.ledgerPath);
    if (ledger.open(QIODevice::ReadOnly)) {
        const QByteArray stored = ledger.readAll();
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

    if (std::optional<QByteArray> choices = m_services.settings->meetingChoices()) {
        if (std::optional<QHash<QString, bool>> decoded = StoredSchedule::choices(*choices))
            m_selectionOverrides = std::move(*decoded);
    }
}

QCoro::Task<> AppModel::loadManualMeetings() {
    // The keyring may take its time (a prompt, a stuck service); the alert cycle runs meanwhile.
    // A keyring that cannot be read is asked again until it answers: the list is written only
    // once the stored one is known, so nothing stored is lost to a locked keyring.
    // The next try comes from a timer the model owns, so no read waits past the model's end.
    QPointer<AppModel> self(this);
    const SecretAnswer stored =
        co_await m_services.secrets->read(QString(KeyringAccount::manualMeetings));
    if (!self)
        co_return;
    if (!stored.readable()) {
        if (!m_manualMeetingsUnreadable) {
            m_manualMeetingsUnreadable = true;
            noteKeyring();
        }
        QTimer::singleShot(kKeyringRetry, this, [this] { loadManualMeetings(); });
        co_return;
    }
    const bool waited = m_manualMeetingsUnreadable;
    m_manualMeetingsUnreadable = false;
    std::optional<QList<Meeting>> manual = StoredSchedule::manualMeetings(stored.text.toUtf8());
    if (!manual) {
        // Older versions kept the list in the settings; it is removed once the secret store
        // holds it.
        if (std::optional<QByteArray> legacy = m_services.settings->manualMeetings())
            manual = StoredSchedule::manualMeetings(*legacy);
    }
    QList<Meeting> loaded = manual.value_or(QList<Meeting>{});
    // Meetings added or changed while the keyring was being read replace or follow the stored
    // ones.
    const QList<Meeting> addedMeanwhile = m_manualMeetings;
    for (const Meeting& meeting : addedMeanwhile) {
        const auto kept = std::find_if(loaded.begin(), loaded.end(),
                                       [&](const Meeting& old) { return old.id == meeting.id; });
        if (kept != loaded.end())
            *kept = meeting;
        else
            loaded.append(meeting);
    }
    m_manualMeetingsLoaded = true;
    if (waited && notice() == ModelTexts::addedMeetingsWaitForKeyring)
        setNotice(QString());
    noteKeyring();
    if (loaded != m_manualMeetings) {
        setManualMeetings(std::move(loaded));
        forceRefreshAtNextTick();
    }
    if (m_manualMeetingsUnsaved)
        persistMeetingChoices();
}

void AppModel::startAlertCycle() {
    if (m_services.activity)
        m_services.activity->begin(ModelTexts::activityReason);
    if (m_services.calendar) {
        connect(m_services.calendar.get(), &CalendarReader::storeChanged, this,
                &AppModel::forceRefreshAtNextTick);
    }
    loadManualMeetings();
    // Queued, so the first run starts once the model is fully built and its observers attached.
    QMetaObject::invokeMethod(this, &AppModel::requestRefresh, Qt::QueuedConnection);
    m_timer.setInterval(m_services.tickInterval);
    // A new pass every interval, even while an earlier one waits for a refresh: the screen and
    // phone checks never queue behind a slow network.
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
    m_nextDue.setSingleShot(true);
    m_nextDue.setTimerType(Qt::PreciseTimer);
    connect(&m_nextDue, &QTimer::timeout, this, [this] { showFirstDue(now()); });
    if (m_services.wake) {
        connect(m_services.wake.get(), &SystemWake::woke, this, &AppModel::forceRefreshAtNextTick);
    }
}

void AppModel::showPreviewMeeting() {
    const double start = now() + 60;
    m_meetings = {Meeting{QStringLiteral("preview"),
                          QStringLiteral("Product planning with the team"), start, start + 1800,
                          QStringLiteral("Work"), QStringLiteral("https://zoom.us/j/5550100200"),
                          QString(MeetingSource::mac), false, false}};
    m_status = ModelTexts::previewStatus;
}

void AppModel::forceRefreshAtNextTick() {
    m_refreshAt = distantPast;
    m_refreshAgain = m_isRefreshing;
}

// ---- QML ----

void AppModel::setInstance(AppModel* model) {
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

void AppModel::setPausedUntil(std::optional<double> until) {
    updateProperty(this, m_pausedUntil, until, &AppModel::pausedUntilChanged);
}

// Lists are announced only when they differ: a refresh of calendars that did not change finds
// the same meetings every 30 seconds, and each announcement has the tray, the views' lists and
// the schedule work again. Comparing costs less than any of them.
void AppModel::setMeetings(QList<Meeting> meetings) {
    if (Meeting::identical(meetings, m_meetings))
        return;
    m_meetings = std::move(meetings);
    Q_EMIT meetingsChanged();
    scheduleInputsChanged();
}

void AppModel::setCalendarEvents(QList<Meeting> events) {
    if (Meeting::identical(events, m_calendarEvents))
        return;
    m_calendarEvents = std::move(events);
    Q_EMIT calendarEventsChanged();
}

void AppModel::setSelectionOverrides(QHash<QString, bool> overrides) {
    m_selectionOverrides = std::move(overrides);
    Q_EMIT selectionOverridesChanged();
    scheduleInputsChanged();
}

void AppModel::setManualMeetings(QList<Meeting> meetings) {
    m_manualMeetings = std::move(meetings);
    Q_EMIT manualMeetingsChanged();
}

void AppModel::setRecords(Records records) {
    m_records = std::move(records);
    Q_EMIT recordsChanged();
    scheduleInputsChanged();
}

void AppModel::setRecord(const QString& id, const AlertRecord& record) {
    m_records.insert(id, record);
    Q_EMIT recordsChanged();
    scheduleInputsChanged();
}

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
    Q_EMIT lastRefreshChanged();
}

// ---- Computed ----

bool AppModel::serverConfigured() const {
    return !m_services.settings->serverURL().isEmpty();
}

bool AppModel::isScheduled(const Meeting& meeting) const {
    return MeetingSelection::isScheduled(meeting, m_selectionOverrides, m_records);
}

QList<Meeting> AppModel::scheduledMeetings() const {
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

bool AppModel::isScheduled(const QString& id) const {
    const std::optional<Meeting> meeting = findMeeting(id);
    return meeting && isScheduled(*meeting);
}

std::optional<Meeting> AppModel::findMeeting(const QString& id) const {
    for (const QList<Meeting>* list : {&m_calendarEvents, &m_meetings, &m_manualMeetings}) {
        for (const Meeting& meeting : *list) {
            if (meeting.id == id)
                return meeting;
        }
    }
    return std::nullopt;
}

AlertRecord AppModel::recordOf(const QString& id) const {
    return m_records.value(id);
}

// ---- Persistence ----

void AppModel::save() {
    if (m_preview)
        return;
    if (m_records.size() > AcknowledgmentLedger::pruneAbove)
        setRecords(AcknowledgmentLedger::pruned(m_records, now()));
    QByteArray ledger = AcknowledgmentLedger::encode(m_records);
    if (ledger == m_ledgerWritten)
        return;
    if (!AppFolder::writeAtomically(m_services.ledgerPath, ledger)) {
        setNotice(ModelTexts::saveFailed);
        return;
    }
    m_ledgerWritten = std::move(ledger);
}

// ---- Pause ----

void AppModel::pauseAlerts() {
    setPausedUntil(now() + pauseLength);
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
        return;
    }
    setNotice(login && login->registerAtLogin() ? ModelTexts::loginRegistered
                                                : ModelTexts::loginRefused);
}

// ---- Views ----

void AppModel::requestRefresh() {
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
