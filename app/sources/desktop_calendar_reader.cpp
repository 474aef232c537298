#include "app/sources/desktop_calendar_reader.h"

#include "app/sources/calendar_discovery.h"
#include "app/sources/calendar_file_reader.h"
#include "app/sources/eds_calendar_reader.h"
#include "app/sources/feed_calendar_reader.h"
#include "calendar/calendar_meeting_rules.h"

#include <QPointer>

DesktopCalendarReader::DesktopCalendarReader(std::unique_ptr<EdsCalendarReader> server,
                                             std::unique_ptr<CalendarFileReader> files,
                                             std::unique_ptr<FeedCalendarReader> feeds,
                                             QObject* parent)
    : CalendarReader(parent), m_server(std::move(server)), m_files(std::move(files)),
      m_feeds(std::move(feeds)) {
    connect(m_server.get(), &CalendarReader::storeChanged, this, &CalendarReader::storeChanged);
    connect(m_files.get(), &CalendarReader::storeChanged, this, &CalendarReader::storeChanged);
    if (m_feeds)
        connect(m_feeds.get(), &CalendarReader::storeChanged, this, &CalendarReader::storeChanged);
}

DesktopCalendarReader::~DesktopCalendarReader() = default;

std::unique_ptr<DesktopCalendarReader>
DesktopCalendarReader::make(const Settings& settings, const Clock& clock,
                            FeedCalendarReader::Fetching fetching) {
    return std::make_unique<DesktopCalendarReader>(
        std::make_unique<EdsCalendarReader>(settings, clock),
        std::make_unique<CalendarFileReader>(settings, clock),
        std::make_unique<FeedCalendarReader>(settings, clock, FeedListStore::keyring(),
                                             FeedCalendarReader::defaultCacheFolder(), fetching));
}

void DesktopCalendarReader::share(bool serverReachable) {
    m_files->skipRoots(serverReachable ? QStringList{CalendarDiscovery::evolutionRoot()}
                                       : QStringList{});
}

bool DesktopCalendarReader::hasFullAccess() const {
    return m_server->hasFullAccess() || m_files->hasFullAccess() ||
           (m_feeds && m_feeds->hasFullAccess());
}

Result<bool, CalendarAccessError> DesktopCalendarReader::requestAccess() {
    if (m_server->hasFullAccess())
        return true;
    if (m_server->installed())
        return m_server->requestAccess();
    return m_files->requestAccess();
}

QList<CalendarOption> DesktopCalendarReader::calendars() const {
    return sortedByName(m_server->calendars() + m_files->calendars() +
                        (m_feeds ? m_feeds->calendars() : QList<CalendarOption>{}));
}

QList<Meeting> DesktopCalendarReader::events(double now) const {
    return CalendarMeetingRules::uniqueByStart(m_server->events(now) + m_files->events(now) +
                                               (m_feeds ? m_feeds->events(now) : QList<Meeting>{}));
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

// The feeds answer from their parsed copies at once; they join whatever the others said.
CalendarRead withFeeds(CalendarRead read, const CalendarRead& feeds) {
    read.access = read.access || feeds.access;
    read.calendars = sortedByName(read.calendars + feeds.calendars);
    read.events = CalendarMeetingRules::uniqueByStart(read.events + feeds.events);
    read.unreadable += feeds.unreadable;
    read.late += feeds.late;
    read.stale += feeds.stale;
    return read;
}

} // namespace

QCoro::Task<CalendarRead> DesktopCalendarReader::read(double now) {
    QPointer<DesktopCalendarReader> self(this);
    if (!m_server->looked()) {
        // Until the data server has answered once it is not known whose Evolution's files are;
        // its deadline bounds the wait.
        CalendarRead server = co_await m_server->read(now);
        if (!self)
            co_return server;
        share(server.access);
        CalendarRead files = co_await m_files->read(now);
        co_return co_await addFeeds(merged(server, files), now);
    }
    // Side by side, each within its own deadline: a data server that hangs holds up no folder.
    share(m_server->hasFullAccess());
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
    co_return withFeeds(std::move(read), co_await m_feeds->read(now));
}

void DesktopCalendarReader::refetch() {
    if (m_feeds)
        m_feeds->refetch();
}

QCoro::Task<Result<QString, CalendarWriteError>>
DesktopCalendarReader::createEvent(const NewCalendarEvent& event) {
    if (m_server->hasFullAccess())
        co_return co_await m_server->createEvent(event);
    co_return co_await m_files->createEvent(event);
}
