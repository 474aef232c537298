#include "app/sources/calendar_file_reader.h"

#include "app/platform/app_folder.h"
#include "app/platform/settings.h"
#include "app/sources/calendar_file_cache.h"
#include "app/sources/calendar_user_addresses.h"
#include "calendar/calendar_ics_writer.h"
#include "core/clock.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

constexpr double kLookBack = 120;
constexpr double kLookAhead = 1209600; // 14 days
// Quiet time after the last change before the store counts as changed.
constexpr int kSettleMilliseconds = 200;
// However unchanged the stamps look, everything is listed and read again this often: a network or
// FUSE mount may change a file without changing any time we can see.
constexpr qint64 kReadAllEveryNs = qint64{3600} * 1'000'000'000;

// A folder must be both listable and enterable. A missing path is neither a folder nor a file, so
// it gives false.
bool readable(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return info.isReadable() && info.isExecutable();
    return info.isFile() && info.isReadable();
}

// A root that is there but cannot be read still holds the calendars last read from it: the read
// goes ahead and reports them unreadable, with what they last held.
bool anyPresent(const QStringList& roots) {
    return std::any_of(roots.cbegin(), roots.cend(), [](const QString& root) {
        return QFileInfo::exists(CalendarDiscovery::expandedRoot(root));
    });
}

// One readable root is enough. The application's own root counts too, so access exists once that
// folder does, even if it is empty.
bool anyReadable(const QStringList& roots) {
    const QStringList all = QStringList(roots) << CalendarDiscovery::ownRoot();
    return std::any_of(all.cbegin(), all.cend(), [](const QString& root) {
        return readable(CalendarDiscovery::expandedRoot(root));
    });
}

QList<CalendarOption> optionsOf(const CalendarDiscovery::Scan& scan) {
    QList<CalendarOption> options;
    for (const CalendarCollection& calendar : scan.calendars) {
        if (!calendar.unlisted)
            options.append({calendar.id, calendar.name, calendar.account});
    }
    return sortedByName(std::move(options));
}

// Hourward's own calendar for new events when no calendar of the user's takes them.
std::optional<QString> makeOwnCalendar() {
    // The `displayname` file makes discovery take the folder for a calendar while it holds no
    // event yet; without it the empty folder would count as an account. An existing file is left
    // alone, so a changed name survives.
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

struct CalendarFileReader::Store {
    explicit Store(const FileStampSeam& stamps) : seam(stamps), listings(stamps), cache(stamps) {}

    // Held for a whole look.
    QMutex lock;
    FileStampSeam seam;
    CalendarDiscovery::FolderListings listings;
    CalendarFileCache cache;
    // When everything is next listed and read whatever its stamps say.
    qint64 readAllAtNs = 0;

    // Held only for a moment: the watcher must not wait for a look.
    QMutex distrustLock;
    QStringList distrusted;

    // Applies the watcher's events and the slow period; under `lock`.
    void forgetWhatIsDue() {
        QStringList paths;
        {
            const QMutexLocker taken(&distrustLock);
            paths.swap(distrusted);
        }
        for (const QString& path : std::as_const(paths)) {
            listings.distrust(path);
            cache.distrust(path);
        }
        const qint64 nowNs = seam.nowNs();
        if (nowNs >= readAllAtNs) {
            listings.distrustAll();
            cache.distrustAll();
            readAllAtNs = nowNs + kReadAllEveryNs;
        }
    }
};

CalendarFileReader::CalendarFileReader(const Settings& settings, const Clock& clock,
                                       QObject* parent, const FileStampSeam& seam)
    : CalendarReader(parent), m_settings(settings), m_clock(clock),
      m_store(std::make_shared<Store>(seam)) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &CalendarFileReader::changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CalendarFileReader::distrust);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // A file replaced by a rename is a new file at the same path: watch it anew.
        m_watcher.removePath(path);
        m_watched.clear();
        distrust(path);
    });
    connect(&m_reading, &QFutureWatcherBase::finished, this, [this] { take(m_reading.result()); });
    watch(CalendarDiscovery::scan(roots()));
}

const QString CalendarFileReader::sourceName = QStringLiteral("Calendar folders");

QStringList CalendarFileReader::roots() const {
    const QStringList configured = m_settings.calendarRoots();
    // The defaults stand in only when nothing is configured. Skipping comes afterwards, so
    // skipping every configured root does not bring the defaults back; the application's own root
    // is still scanned.
    QStringList chosen = configured.isEmpty() ? CalendarDiscovery::defaultRoots() : configured;
    chosen.removeIf([this](const QString& root) {
        return m_skipped.contains(CalendarDiscovery::expandedRoot(root));
    });
    return chosen;
}

QStringList CalendarFileReader::places() const {
    QStringList places;
    for (const QString& root : roots() + QStringList{CalendarDiscovery::ownRoot()})
        places.append(CalendarDiscovery::shortRoot(CalendarDiscovery::expandedRoot(root)));
    places.removeDuplicates();
    return places;
}

void CalendarFileReader::skipRoots(const QStringList& roots) {
    // Compared in expanded form, so "~/x" matches the same folder written out in full. An
    // unchanged list returns before the scan, which runs on the calling thread.
    QStringList expanded;
    for (const QString& root : roots)
        expanded.append(CalendarDiscovery::expandedRoot(root));
    if (expanded == m_skipped)
        return;
    m_skipped = expanded;
    watch(CalendarDiscovery::scan(this->roots()));
}

CalendarDiscovery::Scan CalendarFileReader::scan() const {
    // Scans without the stored listings, since those may be in use by a worker holding the store's
    // lock.
    CalendarDiscovery::Scan found = CalendarDiscovery::scan(roots());
    watch(found);
    return found;
}

void CalendarFileReader::watch(const CalendarDiscovery::Scan& scan) const {
    // Folders, and of files only the single-file calendars: a folder's watch sees its files
    // added, removed and replaced (sync tools write by rename), and a watch per file of a synced
    // calendar of thousands would cost more at every refresh than the refresh itself. A file
    // rewritten in place inside a folder calendar shows at the next refresh.
    QStringList wanted = scan.folders;
    for (const CalendarCollection& calendar : scan.calendars) {
        // A watch needs the right to read what it watches.
        if (calendar.singleFile && QFileInfo(calendar.id).isReadable())
            wanted.append(calendar.files);
    }
    // The roots themselves, so a calendar appearing in an empty root is noticed.
    for (const QString& root : roots()) {
        const QFileInfo info(CalendarDiscovery::expandedRoot(root));
        if (info.isDir())
            wanted.append(info.canonicalFilePath());
    }
    if (wanted == m_watched)
        return;
    m_watched = wanted;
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

void CalendarFileReader::distrust(const QString& path) {
    {
        const QMutexLocker taken(&m_store->distrustLock);
        m_store->distrusted.append(path);
    }
    m_settle.start();
}

void CalendarFileReader::changed() {
    // The returned task is dropped. A QCoro task starts at once and runs on without being awaited,
    // which is why the coroutine checks for itself that the reader still exists.
    rescanAndReport();
}

QCoro::Task<> CalendarFileReader::rescanAndReport() {
    // Scanned on a worker: a store of thousands of files takes longer than a pass of the alert
    // cycle may wait.
    QPointer<CalendarFileReader> self(this);
    // Named rather than temporary: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<CalendarDiscovery::Scan> scanning =
        QtConcurrent::run([roots = roots()] { return CalendarDiscovery::scan(roots); });
    CalendarDiscovery::Scan found = co_await scanning;
    // The reader may have been destroyed during the wait, so no member may be touched before this
    // test.
    if (!self)
        co_return;
    watch(found);
    Q_EMIT storeChanged();
}

bool CalendarFileReader::hasFullAccess() const {
    return anyReadable(roots());
}

Result<bool, CalendarAccessError> CalendarFileReader::requestAccess() {
    // With nothing readable, creating the application's own root is what grants access. The error
    // is returned only when that folder cannot be made.
    if (!hasFullAccess() && !QDir().mkpath(CalendarDiscovery::ownRoot()))
        return CalendarAccessError::requestFailed;
    // Run for its side effect: the folder just made gets watched.
    scan();
    return hasFullAccess();
}

QList<CalendarOption> CalendarFileReader::calendars() const {
    if (!hasFullAccess())
        return {};
    return optionsOf(scan());
}

// Copies all that a look needs from the settings on the reader's thread, so the worker does not
// touch them.
CalendarFileReader::Question CalendarFileReader::question(double now) const {
    return {roots(), m_settings.excludedCalendars(), CalendarUserAddresses::of(m_settings), now};
}

CalendarFileReader::Look CalendarFileReader::look(Store& store, const Question& question) {
    Look seen;
    seen.answer.access = anyReadable(question.roots) || anyPresent(question.roots);
    if (!seen.answer.access)
        return seen;
    const QMutexLocker locked(&store.lock);
    store.forgetWhatIsDue();
    seen.scan = CalendarDiscovery::scan(question.roots, &store.listings);
    seen.answer.calendars = optionsOf(seen.scan);
    const QSet<QString> excluded(question.excluded.cbegin(), question.excluded.cend());
    QList<CalendarCollection> included;
    for (const CalendarCollection& calendar : seen.scan.calendars) {
        if (!excluded.contains(calendar.id))
            included.append(calendar);
    }
    CalendarFileCache::Answer found = store.cache.meetings(
        included, question.now - kLookBack, question.now + kLookAhead, question.addresses);
    seen.answer.events = std::move(found.meetings);
    seen.answer.unreadable = std::move(found.unreadable);
    return seen;
}

QList<Meeting> CalendarFileReader::events(double now) const {
    // Does the whole look on the calling thread, and waits if a worker holds the store's lock.
    Look seen = look(*m_store, question(now));
    // Without access the scan is empty, and passing it to `watch` would drop the watches on
    // calendars and accounts.
    if (seen.answer.access)
        watch(seen.scan);
    return seen.answer.events;
}

QCoro::Task<CalendarRead> CalendarFileReader::read(double now) {
    QPointer<CalendarFileReader> self(this);
    if (!m_waiting) {
        m_waiting = true;
        m_reading.setFuture(QtConcurrent::run(
            [store = m_store, question = question(now)] { return look(*store, question); }));
    }
    if (m_waiting)
        co_await qCoro(&m_reading, &QFutureWatcherBase::finished, m_deadline);
    if (!self)
        co_return CalendarRead{};
    CalendarRead answer = m_last;
    answer.events.removeIf([&](const Meeting& meeting) {
        return meeting.start < now - kLookBack || meeting.start >= now + kLookAhead;
    });
    if (m_waiting)
        answer.late.append(sourceName);
    co_return answer;
}

void CalendarFileReader::take(const Look& seen) {
    m_waiting = false;
    m_last = seen.answer;
    // The watcher lives on this thread.
    if (seen.answer.access)
        watch(seen.scan);
}

int CalendarFileReader::filesParsed() const {
    // Waits for a running read to finish, since that read may be raising the count.
    const QMutexLocker locked(&m_store->lock);
    return m_store->cache.filesParsed();
}

QCoro::Task<Result<QString, CalendarWriteError>>
CalendarFileReader::createEvent(const NewCalendarEvent& event) {
    // Nothing is awaited: the write is done before the caller gets the task back, so `event` need
    // not outlive the call.
    co_return write(event);
}

std::optional<CalendarCollection> CalendarFileReader::writableCalendar() const {
    const QStringList excludedList = m_settings.excludedCalendars();
    const QSet<QString> excluded(excludedList.cbegin(), excludedList.cend());
    const QList<CalendarCollection> found = scan().calendars;
    const auto target = std::find_if(found.cbegin(), found.cend(), [&](const auto& calendar) {
        return calendar.writable && !excluded.contains(calendar.id);
    });
    if (target == found.cend())
        return std::nullopt;
    return *target;
}

bool CalendarFileReader::hasWritableCalendar() const {
    return hasFullAccess() && writableCalendar().has_value();
}

Result<QString, CalendarWriteError> CalendarFileReader::write(const NewCalendarEvent& event) {
    const std::optional<CalendarCollection> target = writableCalendar();
    QString folder;
    QString name;
    if (target) {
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
