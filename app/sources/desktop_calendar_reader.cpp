/*
 * Puts up to four calendar sources behind one reader: questions go to the sub-readers and their
 * answers are merged. The server and file readers are required, while the feeds and KDE may be
 * null and are then passed over. A read runs KDE beside the others, asks the feeds once server and
 * files are in, and folds the answers into one CalendarRead. Whether the server is reachable
 * decides which roots the file reader skips, so that is settled before the files are read.
 */
#include "app/sources/desktop_calendar_reader.h"

#include "app/sources/akonadi_calendar_reader.h"
#include "app/sources/calendar_discovery.h"
#include "app/sources/calendar_file_reader.h"
#include "app/sources/eds_calendar_reader.h"
#include "app/sources/feed_calendar_reader.h"
#include "calendar/calendar_meeting_rules.h"

#include <QPointer>

DesktopCalendarReader::DesktopCalendarReader(std::unique_ptr<EdsCalendarReader> server,
                                             std::unique_ptr<CalendarFileReader> files,
                                             std::unique_ptr<FeedCalendarReader> feeds,
                                             std::unique_ptr<AkonadiCalendarReader> kde,
                                             QObject* parent)
    : CalendarReader(parent), m_server(std::move(server)), m_files(std::move(files)),
      m_feeds(std::move(feeds)), m_kde(std::move(kde)) {
    connect(m_server.get(), &CalendarReader::storeChanged, this, &CalendarReader::storeChanged);
    connect(m_files.get(), &CalendarReader::storeChanged, this, &CalendarReader::storeChanged);
    if (m_feeds)
        connect(m_feeds.get(), &CalendarReader::storeChanged, this, &CalendarReader::storeChanged);
    if (m_kde)
        connect(m_kde.get(), &CalendarReader::storeChanged, this, &CalendarReader::storeChanged);
}

// Defined here, where EdsCalendarReader and CalendarFileReader are complete types: the header only
// declares them, and unique_ptr cannot delete an incomplete type.
DesktopCalendarReader::~DesktopCalendarReader() = default;

std::unique_ptr<DesktopCalendarReader>
DesktopCalendarReader::make(const Settings& settings, const Clock& clock,
                            FeedCalendarReader::Fetching fetching) {
    return std::make_unique<DesktopCalendarReader>(
        std::make_unique<EdsCalendarReader>(settings, clock),
        std::make_unique<CalendarFileReader>(settings, clock),
        std::make_unique<FeedCalendarReader>(settings, clock, FeedListStore::keyring(),
                                             FeedCalendarReader::defaultCacheFolder(), fetching),
        std::make_unique<AkonadiCalendarReader>(settings));
}

void DesktopCalendarReader::share(bool serverReachable) {
    // A list is handed over in both cases: the empty one lets the file reader take up Evolution's
    // root again after the server has gone.
    m_files->skipRoots(serverReachable ? QStringList{CalendarDiscovery::evolutionRoot()}
                                       : QStringList{});
}

bool DesktopCalendarReader::hasFullAccess() const {
    return m_server->hasFullAccess() || m_files->hasFullAccess() ||
           (m_feeds && m_feeds->hasFullAccess()) || (m_kde && m_kde->hasFullAccess());
}

Result<bool, CalendarAccessError> DesktopCalendarReader::requestAccess() {
    if (m_server->hasFullAccess() || (m_kde && m_kde->hasFullAccess()))
        return true;
    // An installed server's result is final, and is false without an error while it has not
    // answered yet. The files' request is reached only when no server is installed.
    if (m_server->installed())
        return m_server->requestAccess();
    return m_files->requestAccess();
}

QList<CalendarOption> DesktopCalendarReader::calendars() const {
    return sortedByName(m_server->calendars() + m_files->calendars() +
                        (m_feeds ? m_feeds->calendars() : QList<CalendarOption>{}) +
                        (m_kde ? m_kde->calendars() : QList<CalendarOption>{}));
}

QStringList DesktopCalendarReader::places() const {
    // Each prepend goes in front of the one before, so with both services reachable the order is
    // KDE, Evolution, then the folders. Feeds are not listed.
    QStringList places = m_files->places();
    if (m_server->hasFullAccess())
        places.prepend(QStringLiteral("the Evolution data server"));
    if (m_kde && m_kde->hasFullAccess())
        places.prepend(QStringLiteral("KDE’s Akonadi"));
    return places;
}

QList<Meeting> DesktopCalendarReader::events(double now) const {
    return CalendarMeetingRules::uniqueByStart(m_server->events(now) + m_files->events(now) +
                                               (m_feeds ? m_feeds->events(now) : QList<Meeting>{}) +
                                               (m_kde ? m_kde->events(now) : QList<Meeting>{}));
}

namespace {

CalendarRead merged(const CalendarRead& server, const CalendarRead& files) {
    CalendarRead both;
    both.access = server.access || files.access;
    both.calendars = sortedByName(server.calendars + files.calendars);
    both.events = CalendarMeetingRules::uniqueByStart(server.events + files.events);
    both.unreadable = server.unreadable + files.unreadable;
    both.late = server.late + files.late;
    both.stale = server.stale + files.stale;
    return both;
}

// The feeds and KDE's helper answer from what they hold; they join whatever the others said.
CalendarRead joined(CalendarRead read, const CalendarRead& other) {
    read.access = read.access || other.access;
    read.calendars = sortedByName(read.calendars + other.calendars);
    read.events = CalendarMeetingRules::uniqueByStart(read.events + other.events);
    read.unreadable += other.unreadable;
    read.late += other.late;
    read.stale += other.stale;
    return read;
}

} // namespace

QCoro::Task<CalendarRead> DesktopCalendarReader::read(double now) {
    if (!m_kde)
        co_return co_await readServerFilesAndFeeds(now);
    // Side by side: a helper just started may take a moment for its first snapshot.
    QCoro::Task<CalendarRead> kdeReading = m_kde->read(now);
    // A QCoro task starts when it is called, so KDE is already reading during this wait: if it
    // needs 3 seconds and the others 2, the whole takes about 3, not 5. From here on only local
    // values are used, so the result does not depend on the reader still existing.
    const CalendarRead others = co_await readServerFilesAndFeeds(now);
    const CalendarRead kde = co_await std::move(kdeReading);
    co_return joined(others, kde);
}

QCoro::Task<CalendarRead> DesktopCalendarReader::readServerFilesAndFeeds(double now) {
    QPointer<DesktopCalendarReader> self(this);
    // A first read cut off by its deadline leaves looked() false, so a read that follows before
    // the answer comes takes this one-after-the-other path again.
    if (!m_server->looked()) {
        // Until the data server has answered once it is not known whose Evolution's files are;
        // its deadline bounds the wait.
        CalendarRead server = co_await m_server->read(now);
        // The reader may be destroyed while the server is awaited; share() and m_files belong to
        // it, so the server's answer is returned alone.
        if (!self)
            co_return server;
        share(server.access);
        CalendarRead files = co_await m_files->read(now);
        co_return co_await addFeeds(merged(server, files), now);
    }
    // Side by side, each within its own deadline: a data server that hangs holds up no folder.
    share(m_server->hasFullAccess());
    // Both tasks are running before either is awaited. The split of the files was made from the
    // server's previous answer, so a server that comes or goes during this read changes it only
    // from the next read on.
    QCoro::Task<CalendarRead> serverReading = m_server->read(now);
    QCoro::Task<CalendarRead> filesReading = m_files->read(now);
    CalendarRead files = co_await std::move(filesReading);
    CalendarRead server = co_await std::move(serverReading);
    if (!self)
        co_return merged(server, files);
    co_return co_await addFeeds(merged(server, files), now);
}

QCoro::Task<CalendarRead> DesktopCalendarReader::addFeeds(CalendarRead read, double now) {
    if (!m_feeds)
        co_return read;
    co_return joined(std::move(read), co_await m_feeds->read(now));
}

void DesktopCalendarReader::refetch() {
    if (m_feeds)
        m_feeds->refetch();
}

// `event` is a reference that is read again after the first wait, so the caller must keep it until
// the task ends.
QCoro::Task<Result<QString, CalendarWriteError>>
DesktopCalendarReader::createEvent(const NewCalendarEvent& event) {
    if (m_server->hasFullAccess()) {
        // Any result but noWritableCalendar ends the search: a failed write is reported, not tried
        // again in another store.
        Result<QString, CalendarWriteError> created = co_await m_server->createEvent(event);
        // A data server without a calendar that takes events leaves it to Hourward's own.
        if (created.ok() || created.error() != CalendarWriteError::noWritableCalendar)
            co_return created;
    }
    // On a KDE desktop with no other writable calendar, Akonadi's default one takes it.
    if (m_kde && m_kde->hasWritableCalendar() && !m_files->hasWritableCalendar())
        co_return co_await m_kde->createEvent(event);
    co_return co_await m_files->createEvent(event);
}
