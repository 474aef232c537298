#pragma once

#include <QString>
#include <QStringList>

// One calendar of the local store: a folder of iCalendar files, one event each (a vdir, as
// vdirsyncer keeps them), or a single iCalendar file holding the whole calendar (Evolution's local
// calendars).
struct CalendarCollection {
    // The canonical path of the folder or file: stable across runs and unique.
    QString id;
    QString name;
    // What the calendar belongs to: its sync account, or the place it was found.
    QString account;
    bool singleFile = false;
    // New events can be added (a folder the user may write into).
    bool writable = false;
    // The iCalendar files to read, sorted by name.
    QStringList files;
    // The folder is there but could not be listed (its permissions changed, or a mount went
    // away): what was last read at or below it stands in, and it is reported unreadable.
    bool unlisted = false;
};
