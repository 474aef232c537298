/*
 * Runs feed fetches as coroutines on one thread and records how they went. `fetch` starts `run`,
 * which awaits `fetchNow` and repeats it while the feed's key is marked in `m_again`; `fetchNow`
 * holds the key in `m_fetching` for as long as it works. The object may be destroyed during a
 * wait, so code that resumes checks its `QPointer` before touching a member.
 */
#include "calendar/feeds/calendar_feeds.h"

#include "core/clock.h"

#include <QCoroSignal>
#include <QPointer>

bool FeedState::stale(double now) const {
    // Exactly 3600 seconds old is not yet stale. A feed never read well is not stale either.
    return record.lastGood && now - *record.lastGood > CalendarFeeds::staleAfter;
}

CalendarFeeds::CalendarFeeds(QString cacheFolder, const Clock& clock, QObject* parent)
    : QObject(parent), m_cache(std::move(cacheFolder)), m_clock(clock) {}

void CalendarFeeds::setFeeds(QList<FeedSubscription> feeds) {
    m_feeds = std::move(feeds);
}

FeedState CalendarFeeds::state(const FeedSubscription& feed) const {
    const QString key = FeedCache::keyFor(feed.url);
    return {feed, m_cache.record(key), m_fetching.contains(key)};
}

std::optional<QString> CalendarFeeds::copyOf(const FeedSubscription& feed) const {
    const QString key = FeedCache::keyFor(feed.url);
    if (!m_cache.hasCopy(key))
        return std::nullopt;
    return m_cache.copyPath(key);
}

void CalendarFeeds::fetchAll() {
    for (const FeedSubscription& feed : std::as_const(m_feeds))
        fetch(feed);
}

void CalendarFeeds::fetch(const FeedSubscription& feed) {
    const QString key = FeedCache::keyFor(feed.url);
    // The marks form a set, so several requests during one fetch leave a single mark.
    if (m_fetching.contains(key)) {
        // The fetch under way may have left before what the caller expects was published: one
        // more follows it.
        m_again.insert(key);
        return;
    }
    // The task starts at once and keeps going after the returned handle is dropped.
    run(feed);
}

// Takes the feed by value because the coroutine outlives the caller's reference.
QCoro::Task<> CalendarFeeds::run(FeedSubscription feed) {
    QPointer<CalendarFeeds> self(this);
    const QString key = FeedCache::keyFor(feed.url);
    do {
        // The order of the tests below matters: `self` guards the members, and `remove` both reads
        // and clears the mark. A feed no longer listed is not fetched again.
        co_await fetchNow(feed);
    } while (self && m_again.remove(key) &&
             std::any_of(m_feeds.cbegin(), m_feeds.cend(),
                         [&](const FeedSubscription& listed) { return listed.url == feed.url; }));
}

QCoro::Task<FeedFetch::Outcome> CalendarFeeds::fetchNow(FeedSubscription feed) {
    const QString key = FeedCache::keyFor(feed.url);
    QPointer<CalendarFeeds> self(this);
    // `fetched` fires for other feeds too, and another waiter may have taken the key first, so the
    // test is repeated after each wake. Nothing suspends between leaving the loop and inserting
    // the key, so two waiters cannot both claim it.
    while (m_fetching.contains(key)) {
        // One fetch per feed: a second asker waits for the first and then asks the server itself,
        // cheaply, with the validators the first one stored.
        co_await qCoro(this, &CalendarFeeds::fetched);
        if (!self)
            co_return FeedFetch::Outcome{};
    }
    m_fetching.insert(key);
    FeedRecord record = m_cache.record(key);
    FeedFetch::Outcome outcome;
    if (!m_cache.prepare()) {
        outcome.failure = FeedFailure::incomplete;
    } else {
        FeedFetch::Request request;
        request.url = feed.url;
        request.etag = record.etag;
        request.lastModified = record.lastModified;
        request.copyPath = m_cache.copyPath(key);
        request.timeout = m_timeout;
        request.maxBytes = m_maxBytes;
        outcome = co_await FeedFetch::fetch(m_network, std::move(request));
        if (!self)
            co_return outcome;
    }
    const double now = m_clock.now();
    record.lastAttempt = now;
    // A failure leaves the validators and `lastGood` alone, so the age still counts from the last
    // good read.
    if (outcome.kind == FeedFetch::Outcome::Kind::failed) {
        record.failure = outcome.failure;
    } else {
        record.failure.reset();
        record.lastGood = now;
        // A new body replaces the validators even with empty ones, since the old ones describe the
        // former body. Without a new body, an empty answer keeps what is stored.
        if (outcome.kind == FeedFetch::Outcome::Kind::changed || !outcome.etag.isEmpty())
            record.etag = outcome.etag;
        if (outcome.kind == FeedFetch::Outcome::Kind::changed || !outcome.lastModified.isEmpty())
            record.lastModified = outcome.lastModified;
    }
    // A record that cannot be written costs the next fetch its validators, nothing more.
    (void)m_cache.store(key, record);
    // Released before the signal, or the waiters it wakes would find the key still taken.
    m_fetching.remove(key);
    Q_EMIT fetched(feed.calendarId(), outcome.kind == FeedFetch::Outcome::Kind::changed);
    co_return outcome;
}

void CalendarFeeds::forget(const FeedSubscription& feed) {
    m_cache.forget(FeedCache::keyFor(feed.url));
}

void CalendarFeeds::setLimits(std::chrono::milliseconds timeout, qint64 maxBytes) {
    m_timeout = timeout;
    m_maxBytes = maxBytes;
}
