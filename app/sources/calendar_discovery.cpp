#include "app/sources/calendar_discovery.h"

#include "app/platform/app_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

const QString kSingleFileName = QStringLiteral("calendar.ics");

// Regular files only: opening a named pipe would wait for a writer forever.
bool isPlainFile(const QString& path) {
    return QFileInfo(path).isFile();
}

// Empty for a missing, unreadable or blank file, which callers take as "no name here" and go on to
// the next source of a name. The read is capped, so a huge file costs no more than its start.
QString firstLine(const QString& file) {
    QFile in(file);
    if (!isPlainFile(file) || !in.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readLine(4096)).trimmed();
}

// Evolution describes each local calendar in a source file named after the calendar's folder
// (the built-in "system" calendar's file is "system-calendar.source").
QString evolutionName(const QString& folderName) {
    const QString sources =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/evolution/sources/");
    const QStringList candidates{folderName + QStringLiteral(".source"),
                                 folderName + QStringLiteral("-calendar.source")};
    // For the folder "system" this tries "system.source", then "system-calendar.source". The first
    // file with a DisplayName line decides, even if the name in it is empty.
    for (const QString& candidate : candidates) {
        QFile in(sources + candidate);
        if (!isPlainFile(in.fileName()) || !in.open(QIODevice::ReadOnly))
            continue;
        while (!in.atEnd()) {
            const QString line = QString::fromUtf8(in.readLine(4096)).trimmed();
            // The "=" is part of the match, so a translated key such as "DisplayName[de]=" is
            // passed over. The 12 below is the length of "DisplayName=".
            if (line.startsWith(QLatin1String("DisplayName=")))
                return line.mid(12).trimmed();
        }
    }
    return {};
}

// Calls `take` with the name of each iCalendar file in the folder, in no order, until it returns
// false. Only the directory's entries are read, no file is looked at: a synced calendar holds
// thousands of files and is listed at every refresh. Hidden files (a sync tool's temporaries) are
// left out; an entry that turns out not to be a regular file is dropped when it is read.
template <typename Take>
void forEachIcsName(const QString& folder, Take take) {
    DIR* const entries = ::opendir(QFile::encodeName(folder).constData());
    if (!entries)
        return;
    while (const dirent* entry = ::readdir(entries)) {
        const std::size_t length = std::strlen(entry->d_name);
        // A length of 5 is the shortest name with something before the extension, as in "a.ics";
        // checking it first also keeps `length - 4` inside the name. The extension matches in
        // either case. Links, and entries whose type the file system does not report, pass here
        // because only DT_DIR is turned away.
        if (entry->d_name[0] == '.' || entry->d_type == DT_DIR || length < 5 ||
            ::strcasecmp(entry->d_name + length - 4, ".ics") != 0)
            continue;
        if (!take(QFile::decodeName(entry->d_name)))
            break;
    }
    ::closedir(entries);
}

// The folder's iCalendar files as full paths, sorted by name.
QStringList icsPaths(const QString& folder) {
    QStringList names;
    forEachIcsName(folder, [&](const QString& name) {
        names.append(name);
        return true;
    });
    // The directory gives its entries in arbitrary order. Sorted, two listings of the same entries
    // compare equal, which the file cache relies on to recognise an unchanged calendar.
    std::sort(names.begin(), names.end());
    const QString prefix = folder + QLatin1Char('/');
    for (QString& name : names)
        name.prepend(prefix);
    return names;
}

bool holdsIcsFiles(const QDir& folder) {
    bool found = false;
    // Stops at the first match, so a folder of thousands of files is not read to its end just to
    // be classified.
    forEachIcsName(folder.path(), [&](const QString&) {
        found = true;
        return false;
    });
    return found;
}

QStringList subfolders(const QDir& folder) {
    return folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Tried rather than judged from the permission bits, which answer for the real user, not the
// effective one, and know nothing of a mount that went away.
bool listable(const QFileInfo& folder) {
    DIR* const entries = ::opendir(QFile::encodeName(folder.filePath()).constData());
    if (!entries)
        return false;
    ::closedir(entries);
    return true;
}

class Scanner {
public:
    explicit Scanner(CalendarDiscovery::FolderListings* listings) : m_listings(listings) {}

    CalendarDiscovery::Scan result;

    void root(const QString& path, const QString& account) {
        const QFileInfo info(path);
        if (info.isFile()) {
            singleFile(info, info.completeBaseName(), account);
            return;
        }
        if (!info.isDir())
            return;
        if (!listable(info)) {
            unlisted(info, account);
            return;
        }
        const QDir folder(path);
        result.folders.append(info.canonicalFilePath());
        if (holdsIcsFiles(folder)) {
            vdir(folder, account);
            return;
        }
        for (const QString& name : subfolders(folder)) {
            const QDir sub(folder.filePath(name));
            const QFileInfo subInfo(sub.path());
            if (!listable(subInfo)) {
                unlisted(subInfo, account);
                continue;
            }
            if (isCalendarFolder(sub)) {
                calendarFolder(sub, account);
                continue;
            }
            // An account folder: its sub-folders are the calendars.
            result.folders.append(QFileInfo(sub.path()).canonicalFilePath());
            for (const QString& inner : subfolders(sub))
                calendarFolder(QDir(sub.filePath(inner)), name);
        }
    }

private:
    // The `displayname` and `color` files let a calendar without events be recognised; with
    // neither, an empty folder counts as an account.
    static bool isCalendarFolder(const QDir& folder) {
        return folder.exists(kSingleFileName) || folder.exists(QStringLiteral("displayname")) ||
               folder.exists(QStringLiteral("color")) || holdsIcsFiles(folder);
    }

    void calendarFolder(const QDir& folder, const QString& account) {
        const QFileInfo single(folder.filePath(kSingleFileName));
        // The single file wins over other .ics files beside it, which are then not read.
        if (single.isFile()) {
            result.folders.append(QFileInfo(folder.path()).canonicalFilePath());
            const QString folderName = QFileInfo(folder.path()).fileName();
            QString name = firstLine(folder.filePath(QStringLiteral("displayname")));
            if (name.isEmpty())
                name = evolutionName(folderName);
            singleFile(single, name.isEmpty() ? folderName : name, account);
            return;
        }
        vdir(folder, account);
    }

    // An unreadable file is still the calendar it was: reading it fails, and what it last held
    // stands in.
    void singleFile(const QFileInfo& file, const QString& name, const QString& account) {
        const QString id = file.canonicalFilePath();
        result.calendars.append({id, name, account, true, false, {id}, false});
    }

    void vdir(const QDir& folder, const QString& account) {
        const QFileInfo info(folder.path());
        const QString id = info.canonicalFilePath();
        if (!listable(info)) {
            unlisted(info, account);
            return;
        }
        result.folders.append(id);
        QString name = firstLine(folder.filePath(QStringLiteral("displayname")));
        if (name.isEmpty())
            name = info.fileName();
        const QStringList files = m_listings ? m_listings->filesOf(id) : icsPaths(id);
        result.calendars.append({id, name, account, false, info.isWritable(), files, false});
    }

    // Whether it held one calendar or an account of several cannot be told from outside.
    void unlisted(const QFileInfo& folder, const QString& account) {
        result.calendars.append(
            {folder.canonicalFilePath(), folder.fileName(), account, false, false, {}, true});
    }

    CalendarDiscovery::FolderListings* m_listings;
};

QString accountOf(const QString& root) {
    if (root == CalendarDiscovery::evolutionRoot())
        return QStringLiteral("Evolution");
    return CalendarDiscovery::shortRoot(root);
}

} // namespace

namespace CalendarDiscovery {

QString evolutionRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/evolution/calendar");
}

QStringList defaultRoots() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString home = QDir::homePath();
    // Where vdirsyncer's documented set-ups and khal's keep their folders; overlapping entries
    // (XDG_DATA_HOME left at its default) find each calendar once.
    return {evolutionRoot(), data + QStringLiteral("/calendars"),
            home + QStringLiteral("/.calendars"), data + QStringLiteral("/khal")};
}

QString expandedRoot(const QString& root) {
    if (root == QLatin1String("~"))
        return QDir::homePath();
    if (root.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + root.mid(1));
    // Cleaning drops trailing and doubled slashes, so that different spellings of a root compare
    // equal in `accountOf` and in the reader's list of skipped roots. A form such as "~other/x" is
    // not expanded.
    return QDir::cleanPath(root);
}

QString shortRoot(const QString& path) {
    const QString home = QDir::homePath();
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString ownRoot() {
    return AppFolder::path() + QStringLiteral("/calendars");
}

FolderListings::FolderListings(FileStampSeam seam) : m_seam(std::move(seam)) {}

QStringList FolderListings::filesOf(const QString& folder) {
    const qint64 lookedAtNs = m_seam.nowNs();
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0) {
        m_listings.remove(folder);
        return icsPaths(folder);
    }
    const FileStamp stamp = m_seam.stampOf(info);
    Listing& listing = m_listings[folder];
    if (!listing.trusted || listing.folder != stamp) {
        listing.files = icsPaths(folder);
        listing.folder = stamp;
        listing.trusted = stamp.settledAt(lookedAtNs);
    }
    listing.used = true;
    return listing.files;
}

void FolderListings::distrustAll() {
    for (Listing& listing : m_listings)
        listing.trusted = false;
}

void FolderListings::distrust(const QString& path) {
    const QString below = path + QLatin1Char('/');
    for (auto it = m_listings.begin(); it != m_listings.end(); ++it) {
        if (it.key() == path || it.key().startsWith(below))
            it->trusted = false;
    }
}

void FolderListings::forgetUnused() {
    // Entries must be removed before the flags are reset, or every listing would look unused.
    m_listings.removeIf([](auto entry) { return !entry.value().used; });
    for (Listing& listing : m_listings)
        listing.used = false;
}

Scan scan(const QStringList& roots, FolderListings* listings) {
    Scanner scanner(listings);
    for (const QString& root : roots) {
        const QString path = expandedRoot(root);
        scanner.root(path, accountOf(path));
    }
    scanner.root(ownRoot(), QStringLiteral("Hourward"));
    // Overlapping roots find some calendars twice; the first finding stands.
    Scan scan;
    QSet<QString> seen;
    for (CalendarCollection& calendar : scanner.result.calendars) {
        // The id is noted before the calendar is moved from. The application's own root is scanned
        // last, so a configured root that covers it decides the account.
        if (!seen.contains(calendar.id)) {
            seen.insert(calendar.id);
            scan.calendars.append(std::move(calendar));
        }
    }
    scan.folders = scanner.result.folders;
    scan.folders.removeDuplicates();
    if (listings)
        listings->forgetUnused();
    return scan;
}

} // namespace CalendarDiscovery
