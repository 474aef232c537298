#pragma once

#include "app/sources/calendar_collection.h"
#include "app/sources/file_stamp.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Finds the calendars of the local store under its roots.
//
// A root is an iCalendar file (one calendar), or a folder. A folder holding .ics files is one
// calendar (a vdir); otherwise each of its sub-folders is a calendar: the single file
// `calendar.ics` in it when there is one (Evolution's layout), or else its .ics files. A
// sub-folder with neither .ics files nor a `displayname` or `color` file is an account
// (vdirsyncer's `<storage>/<collection>/`) whose own sub-folders are the calendars. Names come
// from a `displayname` file, Evolution's source description, or the folder or file name. Hidden
// entries are skipped.
namespace CalendarDiscovery {

struct Scan {
    QList<CalendarCollection> calendars;
    // Every existing folder a change could appear in: roots, accounts, calendars.
    QStringList folders;
};

// The places searched when the user configured none: Evolution's local calendars, then the
// folders vdirsyncer and khal are usually set up with ($XDG_DATA_HOME/calendars, ~/.calendars,
// $XDG_DATA_HOME/khal). The application's own root always comes last, see `scan`.
QStringList defaultRoots();

// Where Evolution keeps its local calendars, one folder each: the data server's own files.
QString evolutionRoot();

// The application's own root: "calendars" in the application folder.
QString ownRoot();

// A root as configured, with a leading "~/" expanded to the home folder.
QString expandedRoot(const QString& root);
// A path as the user would write it: the home folder as "~".
QString shortRoot(const QString& path);

// The iCalendar files of folder calendars as last listed, so that a folder whose entries have not
// changed is not listed again at the next scan. A listing is trusted only when the folder's stamp
// lay `FileStamp::unsettledNs` behind the listing: file systems record times coarsely, and an
// entry made in the same granule as the listing would leave the stamp as it was. One user at a
// time.
class FolderListings {
public:
    explicit FolderListings(FileStampSeam seam = {});

    // The folder's iCalendar files as full paths, sorted by name.
    QStringList filesOf(const QString& folder);
    // Forgets the folders not asked about since the last call.
    void forgetUnused();
    // Every folder is listed again at the next scan.
    void distrustAll();
    // The folders at or below `path` are listed again at the next scan.
    void distrust(const QString& path);

private:
    struct Listing {
        FileStamp folder;
        bool trusted = false;
        QStringList files;
        bool used = false;
    };
    FileStampSeam m_seam;
    QHash<QString, Listing> m_listings;
};

// `roots` with a leading "~/" expanded, then the application's own root (account "Hourward").
// Missing roots contribute nothing; folders that are there but cannot be listed are reported
// as `unlisted` calendars. With `listings`, unchanged folders are not
// listed again.
Scan scan(const QStringList& roots, FolderListings* listings = nullptr);

} // namespace CalendarDiscovery
