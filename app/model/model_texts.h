#pragma once

#include "core/server_health_rule.h"

#include <QString>

// Every sentence the application model shows: its status lines and its notices. One table, so a
// reviewer or a translator finds them at a glance; the code and the tests both read them here.
namespace ModelTexts {

// ---- status: the overall line ----
inline const QString initialStatus = QStringLiteral("Connect your calendars to begin.");
inline const QString previewStatus =
    QStringLiteral("Preview only. No calendar changes or phone alerts.");
inline QString meetingsScheduled(qsizetype count) {
    return QStringLiteral("%1 meetings scheduled for alerts").arg(count);
}

// ---- fantasticalStatus ----
inline const QString connectingFantastical = QStringLiteral("Connecting Fantastical…");
inline const QString fantasticalConnected = QStringLiteral("Fantastical connected");
inline const QString fantasticalStale =
    QStringLiteral("Fantastical connected. Its last calendar sync is over an hour old.");
inline QString fantasticalSkipped(qint64 records) {
    return QStringLiteral("Fantastical: %1 records could not be read").arg(records);
}
// Fantastical failed and the calendar store stands in.
inline const QString calendarsFantasticalBlocked = QStringLiteral(
    "Calendars connected. Fantastical access is blocked; saved meetings are retained.");
// As above, where Fantastical was never connected nor found: its failure is nothing to act on.
inline const QString calendarsFantasticalNotSetUp =
    QStringLiteral("Calendars connected. Fantastical is not set up.");
// A failure that is not one of the Fantastical reader's own.
inline const QString calendarReadFailed =
    QStringLiteral("Calendar read failed. Retry or connect your calendars.");

// Calendars or sources that did not answer a refresh; their last meetings stand in.
inline QString calendarsUnreadable(const QStringList& names) {
    return QStringLiteral("Could not read %1. Its last meetings are kept until it can be read.")
        .arg(names.join(QStringLiteral(", ")));
}
inline QString sourcesLate(const QStringList& names) {
    return QStringLiteral("%1 did not answer in time. Its last meetings are kept.")
        .arg(names.join(QStringLiteral(", ")));
}
// Each name carries the time of its last good read.
inline QString calendarsStale(const QStringList& names) {
    return QStringLiteral("Stale: %1. Its last meetings are kept until it is read again.")
        .arg(names.join(QStringLiteral("; ")));
}
// The acknowledgment ledger could not be decoded at start.
inline QString ledgerKeptAside(const QString& fileName) {
    return QStringLiteral("Saved alert history could not be read and was kept as %1. Alerts "
                          "already sent may repeat.")
        .arg(fileName);
}

// ---- cloudStatus ----
inline const QString notConnected = QStringLiteral("Not connected");
inline const QString localOnly =
    QStringLiteral("Local only. Phone delivery stops while this computer sleeps.");
inline const QString serverUnreachable =
    QStringLiteral("Server unreachable. Screen alerts remain active; phone backup starts after "
                   "repeated failures.");
inline const QString connected = QStringLiteral("Connected");
inline const QString syncNeedsAttention = QStringLiteral("Calendar sync needs attention");
inline const QString noCalendarsYet = QStringLiteral("No calendars have reached the scheduler yet");
inline const QString connectedWhileAsleep =
    QStringLiteral("Connected. Phone alerts continue from the synced Fantastical schedule while "
                   "this computer sleeps.");
inline const QString schedulerStopped =
    QStringLiteral("Scheduler is not running. Local phone backup enabled.");
inline const QString pushoverTokenNeeded =
    QStringLiteral("Pushover application token needed on server");
inline const QString deliveryNeedsAttention =
    QStringLiteral("Phone delivery needs attention. Local phone backup enabled.");
// The line for what the server's report on itself means.
inline const QString& serverHealth(ServerHealthRule::Status status) {
    using ServerHealthRule::Status;
    switch (status) {
    case Status::connected:
        return connected;
    case Status::syncNeedsAttention:
        return syncNeedsAttention;
    case Status::noCalendarsYet:
        return noCalendarsYet;
    case Status::connectedWhileAsleep:
        return connectedWhileAsleep;
    case Status::schedulerStopped:
        return schedulerStopped;
    case Status::pushoverTokenNeeded:
        return pushoverTokenNeeded;
    case Status::deliveryNeedsAttention:
        break;
    }
    return deliveryNeedsAttention;
}

// ---- notice ----
inline const QString saveFailed =
    QStringLiteral("Cannot save acknowledgments. Check disk space and app permissions.");
inline const QString accessOff = QStringLiteral(
    "Calendar access is off. Allow Hourward to read your calendar folders, then refresh.");
// Hourward's own calendar folder could not be made, so access cannot be granted.
inline const QString accessFailed =
    QStringLiteral("Calendar access failed. Check that your calendar folders can be read.");
inline const QString phoneFailed =
    QStringLiteral("Phone alert failed. Retrying; screen alerts remain active.");
// Pushover refused the alert itself, so it is not sent again; `name` is one short line.
inline QString phoneRefused(const QString& name) {
    return QStringLiteral("Your phone could not be alerted about %1.").arg(name);
}
inline const QString ackNotSynced = QStringLiteral("Acknowledged on this computer. Phone "
                                                   "acknowledgment could not sync; retry from the "
                                                   "phone.");
inline const QString addedNotSynced =
    QStringLiteral("Meeting added on this computer. Phone schedule has not synced yet.");
inline const QString choiceNotSynced = QStringLiteral(
    "Saved on this computer. Phone schedule has not synced yet. Reconnect and refresh.");
inline const QString keyringFailed = QStringLiteral(
    "Could not save added meetings to your keyring. They may be lost after quitting.");
inline const QString addedMeetingsWaitForKeyring = QStringLiteral(
    "Your keyring is locked or not answering. Added meetings will be saved once it can be opened.");
inline const QString keyringWaits =
    QStringLiteral("Phone alerts and added meetings wait for your keyring. Unlock it to resume.");
inline const QString loginAlreadyConfigured =
    QStringLiteral("Hourward is already configured to start at login and restart after a crash.");
inline const QString loginRegistered = QStringLiteral("Hourward will start when you log in.");
inline const QString loginRefused =
    QStringLiteral("Start at login could not be set up. Check your desktop’s autostart settings.");

// ---- names ----
// The calendar name of meetings added by hand.
inline const QString addedCalendar = QStringLiteral("Added by you");
// Why the system is asked to keep the timers running (shown by the session's inhibitor list).
inline const QString activityReason = QStringLiteral("Meeting reminders must fire on time");

} // namespace ModelTexts
