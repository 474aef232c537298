#include "app/sources/calendar_file_reader.h"

#include "app/platform/app_folder.h"
#include "app/platform/settings.h"
#include "app/sources/calendar_ics_reader.h"
#include "app/sources/calendar_ics_writer.h"
#include "app/sources/calendar_user_addresses.h"
#include "core/clock.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace {

constexpr double kLookBack = 120;
constexpr double kLookAhead = 1209600; // 14 days
// Larger files are not calendars anyone keeps by hand; reading one whole would only cost memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
// Quiet time after the last change before the store counts as changed.
constexpr int kSettleMilliseconds = 200;

const QString kDefaultTitle = QStringLiteral("Meeting");
const QString kSource = QStringLiteral("mac");

bool readable(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return info.isReadable() && info.isExecutable();
    return info.isFile() && info.isReadable();
}

QByteArray contentsOf(const QString& path) {
    // Regular files only: a named pipe would block the open until some writer came along, and a
    // device may never end.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxFileSize)
        return {};
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

QString linkText(const CalendarOccurrence& occurrence) {
    QStringList parts;
    for (const auto& part : {occurrence.url, occurrence.location, occurrence.notes}) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    return parts.join(QLatin1Char('\n'));
}

// Hourward's own calendar for new events when no calendar of the user's takes them.
std::optional<QString> makeOwnCalendar() {
    const QString folder = CalendarDiscovery::ownRoot() + QStringLiteral("/personal");
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return std::nullopt;
    const QString name = folder + QStringLiteral("/displayname");
    if (!QFileInfo::exists(name) &&
        !AppFolder::writeAtomically(name, QByteArrayLiteral("Hourward\n")).ok())
        return std::nullopt;
    return folder;
}

} // namespace

CalendarFileReader::CalendarFileReader(const Settings& settings, const Clock& clock,
                                       QObject* parent)
    : CalendarReader(parent), m_settings(settings), m_clock(clock) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &CalendarFileReader::changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle,
            qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // A file replaced by a rename is a new file at the same path: watch it anew.
        m_watcher.removePath(path);
        m_settle.start();
    });
    watch(CalendarDiscovery::scan(roots()));
}

QStringList CalendarFileReader::roots() const {
    const QStringList configured = m_settings.calendarRoots();
    return configured.isEmpty() ? CalendarDiscovery::defaultRoots() : configured;
}

CalendarDiscovery::Scan CalendarFileReader::scan() const {
    CalendarDiscovery::Scan found = CalendarDiscovery::scan(roots());
    watch(found);
    return found;
}

void CalendarFileReader::watch(const CalendarDiscovery::Scan& scan) const {
    QStringList wanted = scan.folders;
    for (const CalendarCollection& calendar : scan.calendars)
        wanted.append(calendar.files);
    // The roots themselves, so a calendar appearing in an empty root is noticed.
    for (const QString& root : roots()) {
        const QFileInfo info(CalendarDiscovery::expandedRoot(root));
        if (info.isDir())
            wanted.append(info.canonicalFilePath());
    }
    const QSet<QString> want(wanted.cbegin(), wanted.cend());
    QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList stale;
    for (const QString& path : watched) {
        if (!want.contains(path))
            stale.append(path);
    }
    if (!stale.isEmpty())
        m_watcher.removePaths(stale);
    const QSet<QString> have(watched.cbegin(), watched.cend());
    QStringList missing;
    for (const QString& path : want) {
        if (!have.contains(path))
            missing.append(path);
    }
    if (!missing.isEmpty())
        m_watcher.addPaths(missing);
}

void CalendarFileReader::changed() {
    scan();
    Q_EMIT storeChanged();
}

bool CalendarFileReader::hasFullAccess() const {
    const QStringList all = roots() << CalendarDiscovery::ownRoot();
    return std::any_of(all.cbegin(), all.cend(), [](const QString& root) {
        return readable(CalendarDiscovery::expandedRoot(root));
    });
}

bool CalendarFileReader::requestAccess() {
    if (!hasFullAccess())
        QDir().mkpath(CalendarDiscovery::ownRoot());
    scan();
    return hasFullAccess();
}

QList<CalendarOption> CalendarFileReader::calendars() const {
    if (!hasFullAccess())
        return {};
    QList<CalendarOption> options;
    for (const CalendarCollection& calendar : scan().calendars)
        options.append({calendar.id, calendar.name, calendar.account});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(options.begin(), options.end(),
                     [&](const CalendarOption& a, const CalendarOption& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    return options;
}

QList<Meeting> CalendarFileReader::events(double now) const {
    if (!hasFullAccess())
        return {};
    const QStringList excludedList = m_settings.excludedCalendars();
    const QSet<QString> excluded(excludedList.cbegin(), excludedList.cend());
    QList<CalendarCollection> included;
    for (const CalendarCollection& calendar : scan().calendars) {
        if (!excluded.contains(calendar.id))
            included.append(calendar);
    }
    if (included.isEmpty())
        return {};

    const QStringList addresses = CalendarUserAddresses::of(m_settings);
    const double from = now - kLookBack;
    QList<Meeting> meetings;
    QSet<QString> produced;
    for (const CalendarCollection& calendar : included) {
        QList<CalendarIcsReader::File> files;
        for (const QString& path : calendar.files)
            files.append({contentsOf(path), path});
        const QList<CalendarOccurrence> occurrences =
            CalendarIcsReader::occurrences(files, from, now + kLookAhead, addresses);
        for (const CalendarOccurrence& occurrence : occurrences) {
            if (occurrence.allDay || occurrence.cancelled || occurrence.start < from ||
                occurrence.end <= occurrence.start || occurrence.declinedByUser)
                continue;
            const std::optional<QString> id = Meeting::identity(occurrence.uid, occurrence.start);
            if (!id || produced.contains(*id))
                continue;
            produced.insert(*id);
            Meeting meeting;
            meeting.id = *id;
            meeting.title = occurrence.title.value_or(kDefaultTitle);
            meeting.start = occurrence.start;
            meeting.end = occurrence.end;
            meeting.calendar = calendar.name;
            meeting.joinURL = Meeting::findJoinURL(linkText(occurrence));
            meeting.source = kSource;
            meetings.append(std::move(meeting));
        }
    }
    std::stable_sort(meetings.begin(), meetings.end(),
                     [](const Meeting& a, const Meeting& b) { return a.start < b.start; });
    return meetings;
}

Result<QString, CalendarWriteError> CalendarFileReader::createEvent(const NewCalendarEvent& event) {
    const QStringList excludedList = m_settings.excludedCalendars();
    const QSet<QString> excluded(excludedList.cbegin(), excludedList.cend());
    const QList<CalendarCollection> found = scan().calendars;
    const auto target = std::find_if(found.cbegin(), found.cend(), [&](const auto& calendar) {
        return calendar.writable && !excluded.contains(calendar.id);
    });
    QString folder;
    QString name;
    if (target != found.cend()) {
        folder = target->id;
        name = target->name;
    } else {
        const std::optional<QString> own = makeOwnCalendar();
        if (!own)
            return CalendarWriteError::noWritableCalendar;
        folder = *own;
        name = QStringLiteral("Hourward");
    }
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray text = CalendarIcsWriter::event(event, uid, m_clock.now());
    if (!AppFolder::writeAtomically(folder + QLatin1Char('/') + uid + QStringLiteral(".ics"), text)
             .ok())
        return CalendarWriteError::saveFailed;
    return name;
}
