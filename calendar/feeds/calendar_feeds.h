#pragma once

#include "calendar/feeds/feed_cache.h"
#include "calendar/feeds/feed_fetch.h"
#include "calendar/feeds/feed_subscription.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

class Clock;

// How one feed stands: what its record says, whether a fetch is under way.
struct FeedState {
    FeedSubscription feed;
    FeedRecord record;
    bool fetching = false;

    // Read well at least once.
    [[nodiscard]] bool everRead() const { return record.lastGood.has_value(); }
    // A feed read well once but not within `CalendarFeeds::staleAfter`: its last good copy is
    // still used, and the user is told how old it is.
    [[nodiscard]] bool stale(double now) const;
};

// The user's calendar feeds and their copies on disk: what a program that reads feeds needs,
// whatever drives it. It fetches when asked (no timers of its own: the program decides when),
// at most one fetch per feed at a time, and keeps each feed's validators and last good copy in the
// cache folder, so a failed fetch never loses a feed's meetings and a restart needs no network.
// Reading the copies is the caller's (they are iCalendar files).
//
// Owns its network session; lives on one thread. Links no GUI, keyring or D-Bus code.
class CalendarFeeds : public QObject {
    Q_OBJECT
public:
    static constexpr double staleAfter = 3600;

    // `clock` must outlive the feeds.
    CalendarFeeds(QString cacheFolder, const Clock& clock, QObject* parent = nullptr);

    // The feeds to keep; copies of feeds no longer listed are left on disk until `forget`.
    void setFeeds(QList<FeedSubscription> feeds);
    [[nodiscard]] const QList<FeedSubscription>& feeds() const { return m_feeds; }

    [[nodiscard]] FeedState state(const FeedSubscription& feed) const;
    // The last good copy (absent when the feed was never read well).
    [[nodiscard]] std::optional<QString> copyOf(const FeedSubscription& feed) const;

    // Starts fetching every feed (see `fetch`); `fetched` tells of each.
    void fetchAll();
    // Starts fetching one feed; while a fetch of it is under way, one more follows that one
    // (never two at once).
    void fetch(const FeedSubscription& feed);
    // Fetches a feed and answers how it went (a feed about to be added is checked this way; its
    // first copy is then already in place). A fetch of it already under way is waited for.
    QCoro::Task<FeedFetch::Outcome> fetchNow(FeedSubscription feed);

    // Removes a feed's copy and record (after the user removed it).
    void forget(const FeedSubscription& feed);

    // For tests: the stall limit of every fetch and the largest body accepted.
    void setLimits(std::chrono::milliseconds timeout, qint64 maxBytes);

Q_SIGNALS:
    // A fetch of the feed ended; `changed` when it brought a new copy.
    void fetched(const QString& calendarId, bool changed);

private:
    QCoro::Task<> run(FeedSubscription feed);

    FeedCache m_cache;
    const Clock& m_clock;
    QNetworkAccessManager m_network;
    QList<FeedSubscription> m_feeds;
    // Keys of the feeds being fetched, and of those to fetch once more when that ends.
    QSet<QString> m_fetching;
    QSet<QString> m_again;
    std::chrono::milliseconds m_timeout = FeedFetch::defaultTimeout;
    qint64 m_maxBytes = FeedFetch::defaultMaxBytes;
};
