#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <optional>

// Every user setting of the application, one accessor pair per key, over the user's QSettings
// (organisation "Hourward", application "Hourward", native format). A missing value, or one of the
// wrong type, reads as the key's default without complaint: hand-edited or older files never stop
// the application.
class Settings {
public:
    // The user's own settings.
    Settings();
    // Settings kept in the given file (native format); for tools and tests that must not touch the
    // user's settings.
    explicit Settings(const QString& file);

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // "" means no server is configured.
    QString serverURL() const;
    void setServerURL(const QString& url);

    bool uploadMacSnapshot() const;
    void setUploadMacSnapshot(bool upload);

    bool soundEnabled() const;
    void setSoundEnabled(bool enabled);

    // The agenda's range in hours.
    int upcomingHours() const;
    void setUpcomingHours(int hours);

    // Ids of calendar options (both sources) the user excluded.
    QStringList excludedCalendars() const;
    void setExcludedCalendars(const QStringList& ids);

    // JSON object meeting id -> boolean, as stored; absent when never written.
    std::optional<QByteArray> meetingChoices() const;
    void setMeetingChoices(const QByteArray& json);

    // Meeting ids acknowledged here that the server has not yet received.
    QStringList pendingAcks() const;
    void setPendingAcks(const QStringList& ids);

    // Where older versions kept the manual meetings; read only as a fallback, then removed.
    std::optional<QByteArray> manualMeetings() const;
    void removeManualMeetings();

    // The folder the user granted for Fantastical's cache (its absolute path as bytes).
    std::optional<QByteArray> fantasticalFolderBookmark() const;
    void setFantasticalFolderBookmark(const QByteArray& bookmark);

    // Where the local calendar store looks for calendars; empty means the standard places.
    QStringList calendarRoots() const;
    void setCalendarRoots(const QStringList& roots);

    // The user's own e-mail addresses, to recognise the user among an event's attendees.
    QStringList calendarUserAddresses() const;
    void setCalendarUserAddresses(const QStringList& addresses);

    // Host of the Pushover API (changed only to reach a test server).
    QString pushoverAPIHost() const;
    void setPushoverAPIHost(const QString& host);

    // Name of Fantastical's group container folder.
    QString fantasticalContainer() const;

    // Seconds before the start at which the screen alert appears (one of the offered leads).
    int alertLeadSeconds() const;
    void setAlertLeadSeconds(int seconds);

    // Minutes before the screen alert's meeting at which a desktop notification gives a heads-up;
    // 0 means none.
    int headsUpMinutes() const;
    void setHeadsUpMinutes(int minutes);

    // The freedesktop theme's name of the alert sound ("soundEnabled" still turns it off).
    QString alertSound() const;
    void setAlertSound(const QString& name);

    // Local "HH:MM" times between which the phone is not alerted; absent means no quiet hours.
    QString phoneQuietFrom() const;
    QString phoneQuietUntil() const;
    void setPhoneQuietHours(const QString& from, const QString& until);
    void removePhoneQuietHours();

    // Until when screen alerts are paused, kept so that a pause survives a restart.
    std::optional<double> pausedUntil() const;
    void setPausedUntil(std::optional<double> until);

private:
    QString text(const QString& key, const QString& fallback) const;
    QStringList textList(const QString& key) const;
    std::optional<QByteArray> bytes(const QString& key) const;
    bool flag(const QString& key, bool fallback) const;
    std::optional<int> integer(const QString& key) const;
    void store(const QString& key, const QVariant& value);

    mutable QSettings m_store;
};
