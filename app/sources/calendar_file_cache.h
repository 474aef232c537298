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
// a large unchanged store costs about one `stat` per file.
//
// Only what the file system can vouch for is kept: a file whose stamp lay within
// `FileStamp::unsettledNs` of the look is read again next time, and so is one that could not be
// looked at or read, whose last good meetings stand in for it meanwhile. Not thread-safe: one
// caller at a time.
class CalendarFileCache {
public:
    explicit CalendarFileCache(FileStampSeam seam = {});

    struct Answer {
        // Sorted by start; of equal ids, the first in calendar and file order wins.
        QList<Meeting> meetings;
        // Names of the calendars with a file that could not be read this time.
        QStringList unreadable;
    };

    // The timed, live meetings (source "mac") of `calendars` starting in [from, to).
    Answer meetings(const QList<CalendarCollection>& calendars, double from, double to,
                    const QStringList& userAddresses);

    // Every file is read again at the next call: nothing may stay unseen forever on a mount
    // whose times never change.
    void distrustAll();
    // The calendars at or below `path` (a folder or single-file calendar the watcher reported)
    // are read again at the next call.
    void distrust(const QString& path);

    // Files read and parsed since the cache was made.
    [[nodiscard]] int filesParsed() const { return m_filesParsed; }

private:
    // What a look at one file found.
    struct Seen {
        // Absent for a file that is gone or is not a regular file (a named pipe would block a
        // read, a device may never end).
        std::optional<FileStamp> stamp;
        // It could not be looked at (EACCES, EIO, ESTALE): its last answer stands in.
        bool failed = false;
        bool operator==(const Seen&) const = default;
    };
    struct Entry {
        FileStamp stamp;
        // The stamp was settled when the file was read, and the read succeeded.
        bool trusted = false;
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
        // Of `files`, in order.
        std::vector<Seen> seen;
        QHash<QString, Entry> entries;
        // Every file was trusted: the answer holds while nothing in `seen` changes.
        bool trusted = false;
        // Some file could not be read.
        bool unreadable = false;
        // `meetings` holds every meeting of the calendar starting in [from, to).
        double from = 0;
        double to = 0;
        QList<Meeting> meetings;
    };

    std::vector<Seen> look(const CalendarCollection& calendar) const;
    // Reads what changed in the calendar since `kept` and answers for [from, to).
    Calendar reread(const CalendarCollection& calendar, std::vector<Seen> seen,
                    QHash<QString, Entry> kept, double from, double to, qint64 lookedAtNs);
    // A folder that could not be listed: every calendar last read at or below it moves to `kept`,
    // untrusted, and its meetings in [from, to) stand in. Gives the names of those calendars.
    QStringList keepBelow(const QString& folder, double from, double to,
                          QHash<QString, Calendar>& kept, Answer& answer);

    FileStampSeam m_seam;
    QHash<QString, Calendar> m_calendars;
    QStringList m_addresses;
    int m_filesParsed = 0;
};
