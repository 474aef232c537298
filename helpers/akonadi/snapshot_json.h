#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the helper prints: the calendars and the occurrences of one window, one JSON document a
// line. Hourward decides which occurrences become meetings; this only says what each one is.
struct SnapshotCalendar {
    QString id;
    QString name;
    bool writable = false;
};

struct SnapshotOccurrence {
    QString calendar;
    QString uid;
    // Seconds since 1970 (UTC).
    qint64 start = 0;
    qint64 end = 0;
    bool allDay = false;
    bool cancelled = false;
    // Absent when the event has no title.
    std::optional<QString> title;
    std::optional<QString> url;
    std::optional<QString> location;
    std::optional<QString> notes;
    // Addresses of the attendees who declined.
    QStringList declined;
};

struct Snapshot {
    qint64 from = 0;
    qint64 to = 0;
    QList<SnapshotCalendar> calendars;
    QList<SnapshotOccurrence> occurrences;
    // The user's own addresses from KDE's identities.
    QStringList identities;
    // Ids of the calendars whose events could not be fetched this time (their resource broke
    // down): listed, without occurrences.
    QStringList unreadable;
};

// One line of compact JSON, ending in a newline.
QByteArray snapshotLine(const Snapshot& snapshot);
