/*
 * Keeps the list of subscribed feeds, held by m_feeds, in step with one Parsed entry per calendar
 * id in m_parsed. A list that was read from the store or saved to it goes through adopt, which
 * adds and drops entries, and parse fills an entry from the feed's copy on disk with the help of a
 * worker thread. Queries such as events, feedViews and read answer from those entries and wait for
 * neither the network nor the keyring. A coroutine here can be resumed after the reader is gone,
 * so it tests a QPointer before it touches members again.
 */
#include "app/sources/feed_calendar_reader.h"

#include "app/platform/settings.h"
#include "app/sources/calendar_user_addresses.h"
#include "app/sources/source_texts.h"
#include "calendar/calendar_meeting_rules.h"
#include "calendar/feeds/feed_address.h"
#include "calendar/feeds/feed_reading.h"
#include "core/clock.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// In seconds: a meeting that began up to two minutes ago still counts.
constexpr double kLookBack = 120;
constexpr double kLookAhead = 14 * 86400;
// How far beyond the reading window a copy is expanded, so it is parsed again once a day rather
// than at every refresh.
constexpr double kExpandAhead = 86400;
// How often the list is asked for again while the keyring does not answer, and how old a
// known list may grow before a refresh asks for it again (a feed added on the command line).
constexpr std::chrono::seconds kListRetry{10};
constexpr double kListMaxAge = 60;

} // namespace

// Held by shared_ptr, so a parse under way can still write to its entry after adopt has dropped
// the feed.
struct FeedCalendarReader::Parsed {
    // Everything found in the expanded span; events and feedViews narrow it to the reading window
    // themselves.
    QList<Meeting> meetings;
    int events = 0;
    // Tells "no meetings" from "not parsed yet". It stays true during a later parse, so the old
    // meetings are shown until the new ones arrive.
    bool done = false;
    // The end of the span the meetings were expanded for.
    double until = 0;
    // While `parsing` is set, further requests only set `again`, so however many come in, one more
    // run follows.
    bool parsing = false;
    bool again = false;
    // The failure last told about, so a fetch that changes nothing tells nobody.
    std::optional<FeedFailure> failure;
};

FeedCalendarReader::FeedCalendarReader(const Settings& settings, const Clock& clock,
                                       std::unique_ptr<FeedListStore> list,
                                       const QString& cacheFolder, Fetching fetching,
                                       QObject* parent)
    : CalendarReader(parent), m_settings(settings), m_clock(clock), m_list(std::move(list)),
      m_feeds(cacheFolder, clock), m_fetching(fetching) {
    connect(&m_feeds, &CalendarFeeds::fetched, this, &FeedCalendarReader::fetched);
    m_fetchTimer.setInterval(fetchInterval);
    connect(&m_fetchTimer, &QTimer::timeout, this, &FeedCalendarReader::fetchDue);
    if (m_fetching == Fetching::automatic)
        m_fetchTimer.start();
    // Each read without an answer starts the timer anew, which repeats the question until the list
    // can be read.
    m_listRetry.setSingleShot(true);
    m_listRetry.setInterval(kListRetry);
    connect(&m_listRetry, &QTimer::timeout, this, &FeedCalendarReader::reloadList);
    reloadList();
}

FeedCalendarReader::~FeedCalendarReader() = default;

QCoro::Task<> FeedCalendarReader::fetchDue() {
    // The list first: a feed added or removed elsewhere (the command line) is fetched or left.
    QPointer<FeedCalendarReader> self(this);
    co_await reloadList();
    if (self)
        m_feeds.fetchAll();
}

// The generic cache location does not contain the application's name, so each program of this user
// gets the same folder.
QString FeedCalendarReader::defaultCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Hourward/feeds");
}

QCoro::Task<> FeedCalendarReader::reloadList() {
    // One read at a time: a second caller waits for the answer to the one under way instead of
    // asking again.
    if (m_listReading) {
        co_await qCoro(this, &FeedCalendarReader::listAnswered);
        co_return;
    }
    m_listReading = true;
    QPointer<FeedCalendarReader> self(this);
    const SecretAnswer stored = co_await m_list->read();
    if (!self)
        co_return;
    // Cleared before listAnswered goes out, so a listener may ask again at once. The signal itself
    // is sent on leaving the function, after adopt, so those who waited find the new list in
    // place.
    m_listReading = false;
    // Told once this read is over, whichever way it went.
    const auto answered = qScopeGuard([this] { Q_EMIT listAnswered(); });
    if (!stored.readable()) {
        // The last list known stays in force; until one is known nothing may be saved over it.
        m_listRetry.start();
        // m_listReadAt keeps its old value, so a list that was known still counts as old and read
        // may ask again before the timer does.
        co_return;
    }
    m_listReadAt = m_clock.now();
    m_listKnown = true;
    adopt(FeedSubscriptions::decode(stored.text.toUtf8()).value_or(QList<FeedSubscription>{}));
}

// Entries follow the calendar id. Going from feeds A and B to B and C drops A, leaves B's parsed
// meetings alone, and gives C an empty entry that is parsed from disk and, in automatic mode,
// fetched.
void FeedCalendarReader::adopt(QList<FeedSubscription> feeds) {
    const QList<FeedSubscription> before = m_feeds.feeds();
    if (feeds == before)
        return;
    m_feeds.setFeeds(feeds);
    QSet<QString> kept;
    for (const FeedSubscription& feed : std::as_const(feeds)) {
        kept.insert(feed.calendarId());
        if (!m_parsed.contains(feed.calendarId())) {
            m_parsed.insert(feed.calendarId(), std::make_shared<Parsed>());
            // The copy of the last run carries the feed until the network answers.
            parse(feed);
            if (m_fetching == Fetching::automatic)
                m_feeds.fetch(feed);
        }
    }
    for (auto at = m_parsed.begin(); at != m_parsed.end();) {
        at = kept.contains(at.key()) ? std::next(at) : m_parsed.erase(at);
    }
    Q_EMIT feedsChanged();
    Q_EMIT storeChanged();
}

// Takes the feed by value, as callers pass loop variables that are gone when the worker finishes.
// Does nothing for a feed without an entry or without a copy on disk.
QCoro::Task<> FeedCalendarReader::parse(FeedSubscription feed) {
    const std::shared_ptr<Parsed> parsed = m_parsed.value(feed.calendarId());
    const std::optional<QString> copy = m_feeds.copyOf(feed);
    if (!parsed || !copy)
        co_return;
    if (parsed->parsing) {
        parsed->again = true;
        co_return;
    }
    parsed->parsing = true;
    const double now = m_clock.now();
    // Expands 15 days ahead while readers look 14 days ahead. After one day `until` falls below
    // now + kLookAhead, and read asks for a new parse.
    const ParseJob job{*copy, now - kLookBack, now + kLookAhead + kExpandAhead,
                       CalendarUserAddresses::of(m_settings)};
    QPointer<FeedCalendarReader> self(this);
    // The worker gets the job's values and a static function, so it never touches the reader,
    // which may be destroyed meanwhile.
    FeedReading::Read read = co_await QtConcurrent::run(&FeedCalendarReader::readCopy, job);
    // Must be cleared before feedsChanged is emitted: ready wakes on that signal and looks at this
    // flag.
    parsed->parsing = false;
    if (!self)
        co_return;
    parsed->meetings = std::move(read.meetings);
    parsed->events = read.events;
    parsed->until = job.until;
    parsed->done = true;
    Q_EMIT feedsChanged();
    Q_EMIT storeChanged();
    // The flag is reset before the new run starts, so a request made during that run is noticed as
    // well.
    if (std::exchange(parsed->again, false))
        parse(feed);
}

FeedReading::Read FeedCalendarReader::readCopy(const ParseJob& job) {
    return FeedReading::read(job.path, job.from, job.until, job.addresses,
                             FeedFetch::defaultMaxBytes);
}

// A changed copy is announced by parse once its meetings are in. Otherwise storeChanged is sent
// only when the failure differs from the last one told: two equal failures in a row tell once, and
// a recovery with unchanged content tells again.
void FeedCalendarReader::fetched(const QString& calendarId, bool changed) {
    for (const FeedSubscription& feed : m_feeds.feeds()) {
        if (feed.calendarId() != calendarId)
            continue;
        const std::shared_ptr<Parsed> parsed = m_parsed.value(calendarId);
        if (!parsed)
            return;
        const std::optional<FeedFailure> failure = m_feeds.state(feed).record.failure;
        if (changed) {
            parse(feed);
        } else if (failure != parsed->failure) {
            Q_EMIT storeChanged();
        }
        parsed->failure = failure;
        Q_EMIT feedsChanged();
        return;
    }
}

bool FeedCalendarReader::hasFullAccess() const {
    return !m_feeds.feeds().isEmpty();
}

Result<bool, CalendarAccessError> FeedCalendarReader::requestAccess() {
    return hasFullAccess();
}

// Excluded feeds are listed too. Only the host of the address is given out, since the full address
// is as good as a password.
QList<CalendarOption> FeedCalendarReader::calendars() const {
    QList<CalendarOption> options;
    for (const FeedSubscription& feed : m_feeds.feeds())
        options.append({feed.calendarId(), feed.name, feed.url.host()});
    return sortedByName(options);
}

QStringList FeedCalendarReader::excluded() const {
    return m_settings.excludedCalendars();
}

QList<Meeting> FeedCalendarReader::events(double now) const {
    const QStringList left = excluded();
    QList<Meeting> meetings;
    for (const FeedSubscription& feed : m_feeds.feeds()) {
        const std::shared_ptr<Parsed> parsed = m_parsed.value(feed.calendarId());
        if (!parsed || left.contains(feed.calendarId()))
            continue;
        for (Meeting meeting : parsed->meetings) {
            // The start is included and the end is not: at now = 1,000,000, starts from 999,880 up
            // to but not including 2,209,600 pass.
            if (meeting.start < now - kLookBack || meeting.start >= now + kLookAhead)
                continue;
            // Set on a copy from the current subscription, so a renamed feed shows its new name
            // without another parse.
            meeting.calendar = feed.name;
            meetings.append(std::move(meeting));
        }
    }
    return CalendarMeetingRules::uniqueByStart(std::move(meetings));
}

// Starts list reads and parses but waits for none of them; the answer holds what is in memory now,
// and storeChanged tells when there is more.
QCoro::Task<CalendarRead> FeedCalendarReader::read(double now) {
    if (m_listKnown && now - m_listReadAt > kListMaxAge)
        reloadList();
    CalendarRead answer;
    answer.access = hasFullAccess();
    answer.calendars = calendars();
    answer.events = events(now);
    const QLocale locale;
    for (const FeedSubscription& feed : m_feeds.feeds()) {
        const std::shared_ptr<Parsed> parsed = m_parsed.value(feed.calendarId());
        // The window moved past what was expanded: the copy is read again, off this thread.
        if (parsed && parsed->done && parsed->until < now + kLookAhead)
            parse(feed);
        const FeedState state = m_feeds.state(feed);
        if (state.record.failure)
            answer.unreadable.append(
                SourceTexts::feedFailed(feed.shown(), describe(*state.record.failure)));
        // Independent of the failure above, so a feed can appear in both lists. The text needs
        // lastGood, so stale may only be true where that is set.
        if (state.stale(now))
            answer.stale.append(SourceTexts::feedStale(
                feed.shown(),
                locale.toString(QDateTime::fromSecsSinceEpoch(qint64(*state.record.lastGood)),
                                QLocale::ShortFormat)));
    }
    co_return answer;
}

QCoro::Task<Result<QString, CalendarWriteError>>
FeedCalendarReader::createEvent(const NewCalendarEvent& event) {
    Q_UNUSED(event)
    co_return CalendarWriteError::noWritableCalendar;
}

void FeedCalendarReader::refetch() {
    if (m_fetching == Fetching::automatic)
        m_feeds.fetchAll();
}

// parse sets its flag before it first suspends, so after reloadList each parse that adopt started
// is already visible here. Feeds without a copy never set it and are not waited for.
QCoro::Task<> FeedCalendarReader::ready() {
    QPointer<FeedCalendarReader> self(this);
    co_await reloadList();
    auto parsing = [this] {
        return std::any_of(m_parsed.cbegin(), m_parsed.cend(),
                           [](const std::shared_ptr<Parsed>& parsed) { return parsed->parsing; });
    };
    // feedsChanged may concern a single feed, hence the loop. `self` is tested first because the
    // lambda uses this reader's members.
    while (self && parsing())
        co_await qCoro(this, &FeedCalendarReader::feedsChanged);
}

// Fetches in either fetching mode, unlike the refetch of all feeds; an unknown name is ignored.
void FeedCalendarReader::refetch(const QString& name) {
    if (const std::optional<FeedSubscription> feed =
            FeedSubscriptions::named(m_feeds.feeds(), name))
        m_feeds.fetch(*feed);
}

QList<FeedCalendarReader::FeedView> FeedCalendarReader::feedViews() const {
    QList<FeedView> views;
    const double now = m_clock.now();
    for (const FeedSubscription& feed : m_feeds.feeds()) {
        FeedView view{m_feeds.state(feed), std::nullopt, std::nullopt};
        if (const std::shared_ptr<Parsed> parsed = m_parsed.value(feed.calendarId());
            parsed && parsed->done) {
            view.events = parsed->events;
            // Counts excluded feeds and repeated meetings too, so the sum can exceed what events
            // returns.
            view.meetings = int(std::count_if(
                parsed->meetings.cbegin(), parsed->meetings.cend(), [&](const Meeting& meeting) {
                    return meeting.start >= now - kLookBack && meeting.start < now + kLookAhead;
                }));
        }
        views.append(std::move(view));
    }
    return views;
}

QCoro::Task<FeedCalendarReader::AddOutcome> FeedCalendarReader::add(QString name, QString address) {
    name = name.trimmed();
    const std::optional<QUrl> url = FeedAddress::normalized(address);
    if (!url || name.isEmpty())
        co_return AddOutcome{AddRefusal::badAddress, std::nullopt};
    QPointer<FeedCalendarReader> self(this);
    // Read again so that the duplicate check and the save build on the stored list. If this read
    // gets no answer, a list known from before is still good enough.
    co_await reloadList();
    if (!self || !m_listKnown)
        co_return AddOutcome{AddRefusal::listUnknown, std::nullopt};
    QList<FeedSubscription> feeds = m_feeds.feeds();
    const bool sameAddress = std::any_of(feeds.cbegin(), feeds.cend(),
                                         [&](const FeedSubscription& f) { return f.url == *url; });
    // An address already in the list is refused with the same answer as a name already taken.
    if (FeedSubscriptions::named(feeds, name) || sameAddress)
        co_return AddOutcome{AddRefusal::duplicateName, std::nullopt};
    const FeedSubscription feed{name, *url};
    const FeedFetch::Outcome checked = co_await m_feeds.fetchNow(feed);
    if (!self)
        co_return AddOutcome{};
    if (checked.kind == FeedFetch::Outcome::Kind::failed) {
        m_feeds.forget(feed);
        co_return AddOutcome{std::nullopt, checked.failure};
    }
    feeds.append(feed);
    if (!co_await save(feeds)) {
        // save also fails when the reader was destroyed during the write, so m_feeds may be gone
        // here.
        if (self)
            m_feeds.forget(feed);
        co_return AddOutcome{AddRefusal::notSaved, std::nullopt};
    }
    co_return AddOutcome{};
}

QCoro::Task<bool> FeedCalendarReader::rename(QString name, QString newName) {
    newName = newName.trimmed();
    QList<FeedSubscription> feeds = m_feeds.feeds();
    if (!m_listKnown || newName.isEmpty())
        co_return false;
    const std::optional<FeedSubscription> clash = FeedSubscriptions::named(feeds, newName);
    for (FeedSubscription& feed : feeds) {
        if (feed.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The feed found under the new name may be the one being renamed, recognised by its
        // address; only another feed blocks the name.
        if (clash && clash->url != feed.url)
            co_return false;
        feed.name = newName;
        co_return co_await save(feeds);
    }
    co_return false;
}

QCoro::Task<bool> FeedCalendarReader::remove(QString name) {
    QList<FeedSubscription> feeds = m_feeds.feeds();
    const std::optional<FeedSubscription> gone = FeedSubscriptions::named(feeds, name);
    if (!m_listKnown || !gone)
        co_return false;
    feeds.removeAll(*gone);
    QPointer<FeedCalendarReader> self(this);
    if (!co_await save(feeds))
        co_return false;
    // Only after the save: if the write fails, the feed stays subscribed and must keep what is
    // stored for it.
    if (self)
        m_feeds.forget(*gone);
    co_return true;
}

// Writes first and adopts after, so a failed write leaves the list in memory as it was. Callers
// must have checked m_listKnown, or a stored list nobody has read would be replaced.
QCoro::Task<bool> FeedCalendarReader::save(QList<FeedSubscription> feeds) {
    QPointer<FeedCalendarReader> self(this);
    const Result<Done, SecretError> saved =
        co_await m_list->write(QString::fromUtf8(FeedSubscriptions::encode(feeds)));
    if (!self || !saved.ok())
        co_return false;
    adopt(std::move(feeds));
    co_return true;
}
