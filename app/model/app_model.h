#pragma once

#include "app/model/acknowledgment_ledger.h"
#include "app/model/app_services.h"
#include "app/model/heads_up_cycle.h"
#include "app/model/manual_meeting_store.h"
#include "app/model/phone_escalation.h"
#include "app/overlay/overlay.h"
#include "core/alert_record.h"
#include "core/calendar_option.h"
#include "core/meeting.h"
#include "core/meeting_selection.h"
#include "core/pause_choice.h"
#include "core/phone_quiet_hours.h"
#include "core/snooze_choice.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <limits>
#include <optional>

class QQmlEngine;
class QJSEngine;
class FolderChooser;

// The one central object of the running application: the meetings, the user's choices, the
// per-meeting alert records, the connection states and the status lines that every screen shows,
// and the two cycles that keep them current — the refresh cycle that reads the calendars and talks
// to the user's server, and the one-second alert cycle that puts alerts on screen and on the phone.
//
// Main thread only. Asynchronous operations are coroutines that resume on the main thread; the
// guards against overlapping work are `isRefreshing`, the per-meeting phone sends in flight, the
// overlay's shown meeting and the receipt poll time.
//
// A preview model (for screenshots and the "--preview" start) holds one sample meeting and never
// loads, saves, refreshes, ticks or touches the network or the secret store.
class AppModel : public QObject, private PhonePort {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(
        QVariant lastSuccessfulRead READ lastSuccessfulReadForView NOTIFY lastSuccessfulReadChanged)
    Q_PROPERTY(int freshCalendarEventCount READ freshCalendarEventCount NOTIFY
                   freshCalendarEventCountChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool scheduleSynced READ scheduleSynced NOTIFY scheduleSyncedChanged)
    Q_PROPERTY(int calendarCount READ calendarCount NOTIFY calendarsChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool calendarAccess READ calendarAccess NOTIFY calendarAccessChanged)
    Q_PROPERTY(QString fantasticalStatus READ fantasticalStatus NOTIFY fantasticalStatusChanged)
    Q_PROPERTY(QString calendarHealth READ calendarHealth NOTIFY calendarHealthChanged)
    Q_PROPERTY(
        bool fantasticalConnected READ fantasticalConnected NOTIFY fantasticalConnectedChanged)
    // Whether Fantastical was ever connected here or has its folder at the default place; where it
    // has not, nothing on screen speaks of it.
    Q_PROPERTY(bool fantasticalSetUp READ fantasticalSetUp NOTIFY fantasticalStatusChanged)
    // Where the calendar folders were looked for, as the user would write them ("~/.calendars").
    Q_PROPERTY(QStringList calendarPlaces READ calendarPlaces NOTIFY calendarsChanged)
    Q_PROPERTY(QString cloudStatus READ cloudStatus NOTIFY cloudStatusChanged)
    Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(QVariant pausedUntil READ pausedUntilForView NOTIFY pausedUntilChanged)
    // How many meetings may still alert.
    Q_PROPERTY(int scheduledCount READ scheduledCount NOTIFY scheduledMeetingsChanged)
    Q_PROPERTY(bool alertVisible READ alertVisible NOTIFY alertVisibleChanged)
    Q_PROPERTY(bool serverConfigured READ serverConfigured NOTIFY serverConfiguredChanged)
    // The keyring is locked, absent or silent: phone alerts and added meetings wait for it.
    Q_PROPERTY(bool keyringWaits READ keyringWaits NOTIFY keyringWaitsChanged)
    // What to tell the user while it waits ("" otherwise).
    Q_PROPERTY(QString keyringStatus READ keyringStatus NOTIFY keyringWaitsChanged)
    // Whether a phone can be alerted at all: Pushover keys in the keyring, or the user's server.
    Q_PROPERTY(bool phoneAlertsOn READ phoneAlertsOn NOTIFY phoneAlertsOnChanged)
    Q_PROPERTY(bool preview READ preview CONSTANT)
    // Whether Hourward starts at login (its autostart entry, or the systemd unit), as found.
    Q_PROPERTY(
        bool startsAtLogin READ startsAtLogin WRITE setStartsAtLogin NOTIFY startsAtLoginChanged)
    // The agenda's look-ahead in hours (24, 168 or 336), kept in the user's settings.
    Q_PROPERTY(
        int upcomingHours READ upcomingHours WRITE setUpcomingHours NOTIFY upcomingHoursChanged)
    // Seconds before the start at which the screen alert appears (60, 120, 180, 300 or 600).
    Q_PROPERTY(int alertLeadSeconds READ alertLeadSeconds WRITE setAlertLeadSeconds NOTIFY
                   alertLeadSecondsChanged)
    // Minutes before the screen alert's meeting at which a desktop notification comes first
    // (2, 5, 10 or 15; 0 for none).
    Q_PROPERTY(
        int headsUpMinutes READ headsUpMinutes WRITE setHeadsUpMinutes NOTIFY alertChoicesChanged)
    // The freedesktop theme's name of the alert sound.
    Q_PROPERTY(QString alertSound READ alertSound WRITE setAlertSound NOTIFY alertChoicesChanged)
    // Local "HH:MM" times between which the phone is not alerted; both "" when there are none.
    Q_PROPERTY(QString phoneQuietFrom READ phoneQuietFrom NOTIFY alertChoicesChanged)
    Q_PROPERTY(QString phoneQuietUntil READ phoneQuietUntil NOTIFY alertChoicesChanged)

public:
    using Records = AcknowledgmentLedger::Records;

    // The time before everything: "never" for `refreshAt`, `receiptAt` and retry times, and the
    // value that makes the next tick refresh.
    static constexpr double distantPast = -std::numeric_limits<double>::infinity();
    // Screen alerts are paused for this long by the pause controls.
    static constexpr double pauseLength = 300;

    // Loads the saved state and, unless `preview`, starts the alert cycle: the process activity,
    // the calendar-change and wake observers, the first refresh and the tick timer. A preview
    // model needs only the clock, the settings, the panels and the sound among the services.
    AppModel(AppServices services, bool preview, QObject* parent = nullptr);
    ~AppModel() override;

    // The instance C++ owns, handed to QML as the `AppModel` singleton. The shell sets it before
    // the first QML file loads.
    static void setInstance(AppModel* model);
    static AppModel* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // ---- Observable state ----
    [[nodiscard]] const QList<Meeting>& meetings() const { return m_meetings; }
    [[nodiscard]] const QList<Meeting>& calendarEvents() const { return m_calendarEvents; }
    [[nodiscard]] const QHash<QString, bool>& selectionOverrides() const {
        return m_selectionOverrides;
    }
    [[nodiscard]] const QList<Meeting>& manualMeetings() const { return m_manualStore.meetings(); }
    [[nodiscard]] std::optional<double> lastSuccessfulRead() const { return m_lastSuccessfulRead; }
    [[nodiscard]] int freshCalendarEventCount() const { return m_freshCalendarEventCount; }
    [[nodiscard]] bool isRefreshing() const { return m_isRefreshing; }
    [[nodiscard]] bool scheduleSynced() const { return m_scheduleSynced; }
    [[nodiscard]] const QList<CalendarOption>& calendars() const { return m_calendars; }
    [[nodiscard]] int calendarCount() const { return int(m_calendars.size()); }
    [[nodiscard]] const QString& status() const { return m_status; }
    [[nodiscard]] bool calendarAccess() const { return m_calendarAccess; }
    [[nodiscard]] const QString& fantasticalStatus() const { return m_fantasticalStatus; }
    // Which calendars or sources the last refresh could not read or did not hear from in time;
    // empty when all answered.
    [[nodiscard]] const QString& calendarHealth() const { return m_calendarHealth; }
    [[nodiscard]] bool fantasticalConnected() const { return m_fantasticalConnected; }
    [[nodiscard]] bool fantasticalSetUp() const { return m_fantasticalSetUp; }
    [[nodiscard]] const QStringList& calendarPlaces() const { return m_calendarPlaces; }
    [[nodiscard]] std::optional<double> lastRefresh() const { return m_lastRefresh; }
    [[nodiscard]] const QString& cloudStatus() const { return m_cloudStatus; }
    [[nodiscard]] const QString& notice() const { return m_notice; }
    void setNotice(const QString& notice) override;
    [[nodiscard]] std::optional<double> pausedUntil() const { return m_pausedUntil; }
    void setPausedUntil(std::optional<double> until);
    [[nodiscard]] const Records& records() const override { return m_records; }

    // ---- Plain state ----
    [[nodiscard]] int scheduleRevision() const { return m_scheduleRevision; }
    [[nodiscard]] Overlay& overlay() { return m_overlay; }
    [[nodiscard]] const Overlay& overlay() const { return m_overlay; }
    [[nodiscard]] double refreshAt() const { return m_refreshAt; }
    [[nodiscard]] double receiptAt() const { return m_phone.receiptAt(); }
    [[nodiscard]] const QSet<QString>& busyPush() const { return m_phone.busy(); }
    [[nodiscard]] const QSet<QString>& pendingAcks() const { return m_pendingAcks; }
    [[nodiscard]] int serverFailures() const { return m_serverFailures; }
    [[nodiscard]] const QList<Meeting>& serverMeetings() const { return m_serverMeetings; }
    [[nodiscard]] const QList<Meeting>& localMeetings() const { return m_localMeetings; }
    [[nodiscard]] const QHash<QString, double>& retryAfter() const { return m_phone.retryAfter(); }
    [[nodiscard]] const QString& ledgerPath() const { return m_services.ledgerPath; }
    [[nodiscard]] bool preview() const { return m_preview; }
    [[nodiscard]] bool alertVisible() const { return m_overlay.visible(); }

    // ---- The application's services, for the screen that edits them ----
    [[nodiscard]] Settings& settings() { return *m_services.settings; }
    // The keyring the alert cycle reads, absent only in a preview model made without one.
    [[nodiscard]] SecretStore* secrets() { return m_services.secrets.get(); }
    // Absent in a preview model.
    [[nodiscard]] NetworkLink* network() { return m_services.network.get(); }
    // The calendar sources (calendars by address are added through them).
    [[nodiscard]] CalendarReader* calendarReader() { return m_services.calendar.get(); }

    // ---- Computed ----
    // A server address is set (any non-empty text, spaces included). Views hear of a change with
    // the refresh that follows it.
    [[nodiscard]] bool serverConfigured() const;
    [[nodiscard]] bool keyringWaits() const { return m_keyringWaits; }
    [[nodiscard]] bool phoneAlertsOn() const { return m_phoneAlertsOn; }
    [[nodiscard]] QString keyringStatus() const;
    // Selected for alerts and not acknowledged.
    [[nodiscard]] bool isScheduled(const Meeting& meeting) const override;
    // The meetings that may still alert, in schedule order.
    [[nodiscard]] QList<Meeting> scheduledMeetings() const override;
    [[nodiscard]] int scheduledCount() const { return int(scheduledMeetings().size()); }

    // ---- Persistence ----
    // Writes the acknowledgment ledger, pruning long-past records once it grows large.
    void save();

    // ---- Refresh cycle ----
    // One run: read the calendars, merge, select, and synchronise with the user's server. Returns
    // at once while a run is in progress, and in a preview model.
    QCoro::Task<> refresh();
    // Asks for calendar access, then refreshes.
    QCoro::Task<> connectCalendar();

    // ---- Alert cycle ----
    // One pass: refresh when due, end an expired pause, start local phone sends, put a due
    // meeting on screen, poll phone receipts.
    QCoro::Task<> tick();
    // Puts the first meeting due at `current` on screen, unless alerts are paused or one is up.
    void showFirstDue(double current);
    void closeUnansweredAlert(double current);
    // The cycle runs once a second at whatever phase it started in: an alert falling due before
    // the next pass gets a look of its own at its moment, so it is not up to a second late.
    void lookAgainAtNextDue(double current);
    // The first meeting whose alert should be up now, if any.
    [[nodiscard]] std::optional<Meeting> firstDue(double current) const;
    // Records the showing and covers the screens with the meeting's alert.
    void show(const Meeting& meeting);
    QCoro::Task<> acknowledge(QString id) override;
    // Hides the alert for as long as `choice` says (30 seconds unless chosen otherwise).
    void snooze(const Meeting& meeting, SnoozeChoice choice = SnoozeChoice::thirtySeconds);
    // Shows the alert with a sample meeting; touches no record, setting, server or phone.
    Q_INVOKABLE void previewAlert();
    // Plays the theme's sound `name` once, so that the user hears it before choosing it.
    Q_INVOKABLE void playSoundSample(const QString& name);
    void showSample(double current);
    // For pictures of the screens: a preview model made to look connected and read, with
    // `calendars` as the calendar choices and `extra` added to its meetings. The calendar events
    // keep every meeting; the schedule keeps those the selection rule takes without the user's
    // choices. Does nothing to a model that is not a preview.
    void showSyntheticState(QList<CalendarOption> calendars, const Meeting& extra,
                            QStringList places = {});
    // For the pictures of a first start: a preview model that has read `calendars` (none: it
    // found nothing) after looking in `places`, with no meeting yet. Does nothing otherwise.
    void showFirstRead(QList<CalendarOption> calendars, QStringList places);
    // Pauses screen alerts for five minutes and closes the alert on screen.
    Q_INVOKABLE void pauseAlerts();
    // The same for one of the pause choices by its key ("5m", "1h", "tomorrow", "resume"); an
    // unknown key changes nothing.
    Q_INVOKABLE void pauseAlertsFor(const QString& choice);
    void pauseAlertsFor(PauseChoice choice);
    Q_INVOKABLE void resumeAlerts();

    // ---- Schedule choices and manual meetings ----
    // Adds a meeting of `duration` minutes; input that NewMeetingRule does not accept changes
    // nothing.
    QCoro::Task<> addMeeting(QString title, double start, qint64 duration, QString link);
    QCoro::Task<> setScheduled(Meeting meeting, bool enabled);
    QCoro::Task<> deleteManualMeeting(Meeting meeting);

    // ---- Start at login ----
    Q_INVOKABLE void enableLogin();
    [[nodiscard]] bool startsAtLogin() const;
    // Turns starting at login on (as `enableLogin`) or off; the property then shows what holds.
    void setStartsAtLogin(bool on);

    // ---- For views: the asynchronous operations started without waiting ----
    Q_INVOKABLE void requestRefresh();
    Q_INVOKABLE void requestConnectCalendar();
    Q_INVOKABLE void requestAcknowledge(const QString& id);
    Q_INVOKABLE void requestAddMeeting(const QString& title, double start, qint64 duration,
                                       const QString& link);
    // The meeting is looked up among the calendar events, the schedule and the manual meetings;
    // an unknown id changes nothing.
    Q_INVOKABLE void requestSetScheduled(const QString& id, bool enabled);
    Q_INVOKABLE void requestDeleteManualMeeting(const QString& id);
    [[nodiscard]] Q_INVOKABLE bool isScheduled(const QString& id) const;

    // ---- For views: the agenda's range, the model's clock ----
    // One of 24, 168 and 336; anything else stored reads as 168 and is not written.
    [[nodiscard]] int upcomingHours() const;
    void setUpcomingHours(int hours);
    // ---- The alert's choices ----
    // One of the offered leads; anything else changes nothing.
    [[nodiscard]] int alertLeadSeconds() const;
    void setAlertLeadSeconds(int seconds);
    [[nodiscard]] int headsUpMinutes() const;
    void setHeadsUpMinutes(int minutes);
    [[nodiscard]] QString alertSound() const;
    void setAlertSound(const QString& name);
    [[nodiscard]] QString phoneQuietFrom() const;
    [[nodiscard]] QString phoneQuietUntil() const;
    [[nodiscard]] std::optional<PhoneQuietHours> phoneQuietHours() const;
    // Two empty times switch the quiet hours off; times that do not form quiet hours (malformed,
    // or equal) change nothing.
    Q_INVOKABLE void setPhoneQuietHours(const QString& from, const QString& until);
    // A meeting starting at `start` gets no phone alert: it falls inside the quiet hours.
    [[nodiscard]] Q_INVOKABLE bool phoneQuietAt(double start) const override;
    // The instant views compute "now" from: the model's own clock.
    [[nodiscard]] Q_INVOKABLE double currentTime() const { return now(); }
    // Asks for Fantastical's folder and stores the grant; false when cancelled or refused.
    [[nodiscard]] bool chooseFantasticalFolder(FolderChooser& chooser);
    // Asks for a calendar folder, adds it to those read and refreshes; false when cancelled or
    // already read.
    bool addCalendarFolder(FolderChooser& chooser);

Q_SIGNALS:
    void meetingsChanged();
    void calendarEventsChanged();
    void lastSuccessfulReadChanged();
    void freshCalendarEventCountChanged();
    void isRefreshingChanged();
    void scheduleSyncedChanged();
    void calendarsChanged();
    void statusChanged();
    void calendarAccessChanged();
    void fantasticalStatusChanged();
    void calendarHealthChanged();
    void fantasticalConnectedChanged();
    void cloudStatusChanged();
    void noticeChanged();
    void pausedUntilChanged();
    // Whenever `meetings`, `selectionOverrides` or `records` change.
    void scheduledMeetingsChanged();
    void alertVisibleChanged();
    void serverConfiguredChanged();
    void keyringWaitsChanged();
    // A refresh run ended (also one that could not reach a source or the server).
    void refreshFinished();
    void upcomingHoursChanged();
    void alertLeadSecondsChanged();
    void alertChoicesChanged();
    void startsAtLoginChanged();
    void phoneAlertsOnChanged();

private:
    // Construction
    void loadSavedState();
    void startAlertCycle();
    void showPreviewMeeting();

    // Setters; those of what views read notify them of every assignment (the values that notify
    // only on a change go through updateProperty)
    void setMeetings(QList<Meeting> meetings);
    void setCalendarEvents(QList<Meeting> events);
    void setSelectionOverrides(QHash<QString, bool> overrides);
    void setManualMeetings(QList<Meeting> meetings);
    void setRecords(Records records);
    void setRecord(const QString& id, const AlertRecord& record);
    void setLastSuccessfulRead(double when);
    void setLastRefresh(double when);

    // Refresh cycle
    QCoro::Task<> runRefresh();
    [[nodiscard]] QList<Meeting> selected() const;
    void useFallbackSchedule(const QList<Meeting>& selected);
    // Shows what the server's report on itself means and hands the phone back to this computer
    // when the server cannot deliver.
    void applyHealth(const ServerHealth& health);
    void noteCalendarHealth(const CalendarRead& read);
    void finishSources(double now);
    void storePendingAcks();
    // Tells views when the server setting was set or cleared since they last heard.
    void noteServerConfigured();

    // Alert cycle
    [[nodiscard]] AlertRecord recordOf(const QString& id) const override;
    void updateRecord(const QString& id, const AlertRecord& record) override;
    [[nodiscard]] bool localPhoneBackup() const override;
    [[nodiscard]] bool hasPushoverToken() const override;
    // Both Pushover keys, of the length Pushover gives them.
    [[nodiscard]] bool hasPushoverCredentials() const;
    void notePhoneAlerts();
    void forceRefreshAtNextTick();

    // Schedule choices
    // Waits out a running refresh, then refreshes; an edit the server has not taken leaves
    // `unsyncedNotice` as the notice.
    QCoro::Task<> refreshAfterEdit(QString unsyncedNotice);
    void persistMeetingChoices();
    // The manual meetings' list was read from the keyring.
    void manualMeetingsLoaded(bool waited, bool changed);
    // Follows whether the keyring answers, for the views and the retries.
    void noteKeyring();
    [[nodiscard]] std::optional<Meeting> findMeeting(const QString& id) const;

    // Views
    // Absent as undefined.
    [[nodiscard]] QVariant lastSuccessfulReadForView() const;
    [[nodiscard]] QVariant pausedUntilForView() const;

    [[nodiscard]] double now() const override { return m_services.clock->now(); }
    // The schedule's inputs changed: forget the computed schedule and tell the views.
    void scheduleInputsChanged();

    AppServices m_services;
    const bool m_preview;

    QList<Meeting> m_meetings;
    QList<Meeting> m_calendarEvents;
    QHash<QString, bool> m_selectionOverrides;
    ManualMeetingStore m_manualStore{m_services.secrets.get(), m_services.settings.get()};
    bool m_keyringWaits = false;
    // No keyring service at all, as the bus said when the keyring began to wait.
    bool m_keyringMissing = false;
    bool m_phoneAlertsOn = false;
    std::optional<double> m_lastSuccessfulRead;
    int m_freshCalendarEventCount = 0;
    bool m_isRefreshing = false;
    // The calendars changed (or the machine woke) while a refresh ran: what it read may predate
    // the change, so the next tick refreshes again.
    bool m_refreshAgain = false;
    bool m_scheduleSynced = false;
    QList<CalendarOption> m_calendars;
    QString m_status;
    bool m_calendarAccess = false;
    QString m_fantasticalStatus;
    QString m_calendarHealth;
    bool m_fantasticalConnected = false;
    bool m_fantasticalSetUp = false;
    // Fantastical's cache was read at least once since the start.
    bool m_fantasticalRead = false;
    QStringList m_calendarPlaces;
    std::optional<double> m_lastRefresh;
    QString m_cloudStatus;
    QString m_notice;
    std::optional<double> m_pausedUntil;
    Records m_records;
    // The ledger as this model last wrote it: records that did not change are not written again.
    QByteArray m_ledgerWritten;

    int m_scheduleRevision = 0;
    Overlay m_overlay;
    // The sample alert is up: it follows no calendar, so a refresh never closes it.
    bool m_sampleShown = false;
    // The sample was asked for while a meeting's alert was up or due: it shows once that is
    // answered.
    bool m_sampleWaiting = false;
    QTimer m_timer;
    QTimer m_nextDue;
    double m_refreshAt = distantPast;
    QSet<QString> m_pendingAcks;
    int m_serverFailures = 0;
    QList<Meeting> m_serverMeetings;
    QList<Meeting> m_localMeetings;
    // One per place the refresh merges meetings, each handed the same meetings every time while
    // the calendars stay as they are.
    MeetingSelection::Deduplication m_storeDeduplication;
    MeetingSelection::Deduplication m_candidatesDeduplication;
    MeetingSelection::Deduplication m_withServerDeduplication;
    PhoneEscalation m_phone{*this, m_services.network.get()};
    HeadsUpCycle m_headsUp{std::move(m_services.headsUp), [this](QString id) {
                               requestAcknowledge(id);
                           }};
    // `serverConfigured` as views last heard it.
    bool m_serverConfiguredHeard = false;
    // `scheduledMeetings` as last computed; every pass of the alert cycle reads it, while its
    // inputs change only a few times a minute.
    mutable std::optional<QList<Meeting>> m_scheduledCache;

    static QPointer<AppModel> s_instance;
};
