#pragma once

#include <QString>

// Every line the command-line modes print. One table, so a reviewer or a translator finds them at
// a glance; the modes and their tests both read them here.
namespace CliTexts {

inline const QString unknownCommand =
    QStringLiteral("Unknown or incomplete command. No application window was opened.");

// ---- --render-preview ----
inline const QString previewsRendered =
    QStringLiteral("Synthetic previews rendered without displaying a window.");
inline QString previewFailed(const QString& kind) {
    return QStringLiteral("Preview rendering failed: ") + kind;
}

// "1 calendar", "2 calendars".
inline QString counted(qsizetype count, const QString& word) {
    return count == 1 ? QStringLiteral("1 ") + word : QStringLiteral("%1 %2s").arg(count).arg(word);
}

// ---- --verify-connections, --sync-now ----
inline QString fantasticalRead(qsizetype occurrences, qint64 skipped) {
    return QStringLiteral("Fantastical: %1 timed occurrences, %2 skipped records.")
        .arg(occurrences)
        .arg(skipped);
}
// Where Fantastical was never set up, the user's calendars take its place.
inline QString calendarsRead(qsizetype occurrences) {
    return QStringLiteral("Calendars: %1.")
        .arg(counted(occurrences, QStringLiteral("timed occurrence")));
}
inline QString scheduleSynced(qsizetype meetings) {
    return QStringLiteral("Alert schedule: %1 synced.")
        .arg(counted(meetings, QStringLiteral("selected meeting")));
}
inline QString serverState(qsizetype events, bool schedulerRunning, bool pushoverConfigured) {
    return QStringLiteral("Server: %1, scheduler %2, Pushover %3.")
        .arg(counted(events, QStringLiteral("event")),
             schedulerRunning ? QStringLiteral("running") : QStringLiteral("stopped"),
             pushoverConfigured ? QStringLiteral("configured") : QStringLiteral("missing"));
}
// Every failure that is not one of the Fantastical reader's own: its details could name the
// server, a credential or a meeting, so none are printed.
inline const QString connectionFailed = QStringLiteral(
    "Connection verification failed. No credentials or calendar content were logged.");

// ---- --disable-login-service, --enable-login ----
inline const QString loginServiceRemoved = QStringLiteral(
    "Duplicate login registration removed; the Hourward systemd service remains active.");
inline const QString loginServiceNotRemoved =
    QStringLiteral("Login registration could not be removed.");
inline const QString loginAlreadyConfigured =
    QStringLiteral("Start at login and crash restart are already configured.");
inline const QString loginRegistered = QStringLiteral("Start at login registered.");
inline const QString loginRefused = QStringLiteral(
    "Start at login could not be registered. Check your desktop’s autostart settings.");

// ---- --calendar-status, --create-test-meeting ----
inline const QString calendarAccessNeeded = QStringLiteral(
    "Calendar access is needed. Allow access from Hourward's Connect calendars button.");
inline QString calendarStatus(qsizetype calendars, qsizetype upcomingEvents) {
    return QStringLiteral("Calendar access allowed; %1; %2.")
        .arg(counted(calendars, QStringLiteral("calendar")),
             counted(upcomingEvents, QStringLiteral("upcoming timed event")));
}
// One line per calendar the status check could not read, or source that did not answer in time.
inline QString calendarUnreadable(const QString& calendar) {
    return QStringLiteral("Could not read calendar %1.").arg(calendar);
}
inline QString sourceLate(const QString& source) {
    return QStringLiteral("%1 did not answer in time.").arg(source);
}
inline const QString noWritableCalendar =
    QStringLiteral("No writable default calendar is available.");
inline const QString testMeetingFailed = QStringLiteral("Could not create the calendar test.");
inline QString testMeetingCreated(const QString& time, const QString& calendar) {
    return QStringLiteral("Created a test meeting at %1 in %2.").arg(time, calendar);
}
// One line per calendar read from a copy older than an hour, with the time of its last good read.
inline QString calendarStale(const QString& calendarAndTime) {
    return QStringLiteral("Stale: %1.").arg(calendarAndTime);
}
// One line per calendar subscribed to by address; `feed` is its name and host.
inline QString feedRead(const QString& feed, const QString& lastRead, int events, int meetings) {
    return QStringLiteral("Calendar by address %1: last read %2; %3; %4.")
        .arg(feed, lastRead, counted(events, QStringLiteral("event")),
             counted(meetings, QStringLiteral("upcoming meeting")));
}
inline QString feedNeverRead(const QString& feed) {
    return QStringLiteral("Calendar by address %1: not read yet.").arg(feed);
}
inline QString feedLatestFailed(const QString& feed, const QString& reason) {
    return QStringLiteral("Calendar by address %1: the latest fetch failed (%2).")
        .arg(feed, reason);
}

// ---- --add-calendar-url, --remove-calendar-url ----
inline QString feedAdded(const QString& feed) {
    return QStringLiteral("Added %1.").arg(feed);
}
inline QString feedNotAdded(const QString& feed, const QString& reason) {
    return QStringLiteral("Could not add %1: %2.").arg(feed, reason);
}
inline const QString feedAddressInvalid = QStringLiteral(
    "That is not a calendar address. Paste an https:// or webcal:// address on standard input.");
inline const QString feedNameTaken =
    QStringLiteral("A calendar with that name or address is already added.");
inline const QString feedListUnreadable =
    QStringLiteral("Your keyring could not be read. Unlock it, then try again.");
inline const QString feedListNotSaved =
    QStringLiteral("Your keyring could not save the calendar list.");
inline QString feedRemoved(const QString& name) {
    return QStringLiteral("Removed %1.").arg(name);
}
inline QString feedUnknown(const QString& name) {
    return QStringLiteral("No calendar by address is named %1.").arg(name);
}

// The test meeting itself.
inline const QString testMeetingTitle = QStringLiteral("Hourward reminder test");
inline const QString testMeetingNotes = QStringLiteral(
    "Private test of Hourward's screen and phone reminders. No guests have been invited.");
inline QString testMeetingLink(const QString& room) {
    return QStringLiteral("https://meet.jit.si/HourwardReminderTest-") + room;
}

} // namespace CliTexts
