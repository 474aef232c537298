#pragma once

#include "app/sources/calendar_collection.h"
#include "app/sources/file_stamp.h"
#include "core/meeting.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The meetings of the local store's calendars, reading and expanding only the files that changed
// since the last call. A file's meetings are kept with the window they were expanded for: a file
// without repeating events holds for any later window, a repeating one is expanded a day ahead
// and again once the window passes that. Events of one uid spread over several files of a
// calendar are expanded together at every call and kept nowhere. A calendar whose files are all
// as they were answers from its last answer without looking at any file's entry, so a refresh of
// a large unchanged store costs about one `stat` per file. Not thread-safe: one caller at a time.
class CalendarFileCache {
public:
    // The timed, live meetings (source "mac") of `calendars` starting in [from, to), sorted by
    // start; of equal ids, the first in calendar and file order wins.
    QList<Meeting> meetings(const QList<CalendarCollection>& calendars, double from, double to,
                            const QStringList& userAddresses);

    // Files read and parsed since the cache was made.
    [[nodiscard]] int filesParsed() const { return m_filesParsed; }

private:
    struct Entry {
        FileStamp stamp;
        // The uids of its events, each once.
        QStringList uids;
        // Valid for every window within [from, to).
        double from = 0;
        double to = 0;
        QList<Meeting> meetings;
    };
    // What one calendar answered last, and for which files.
    struct Calendar {
        QString name;
        QStringList files;
        // Of `files`, in order; absent where a file could not be looked at or is not a regular
        // file (a named pipe would block a read, a device may never end).
        std::vector<std::optional<FileStamp>> stamps;
        QHash<QString, Entry> entries;
        // `meetings` holds every meeting of the calendar starting in [from, to).
        double from = 0;
        double to = 0;
        QList<Meeting> meetings;
    };

    // Reads what changed in the calendar since `kept` and answers for [from, to).
    Calendar reread(const CalendarCollection& calendar,
                    std::vector<std::optional<FileStamp>> stamps, QHash<QString, Entry> kept,
                    double from, double to);

    QHash<QString, Calendar> m_calendars;
    QStringList m_addresses;
    int m_filesParsed = 0;
};
