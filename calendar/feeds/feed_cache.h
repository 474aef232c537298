#pragma once

#include "calendar/feeds/feed_failure.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// What is known of one feed between fetches and between runs: its validators, when it was last
// read well, and how its latest fetch went.
struct FeedRecord {
    // The server's validators of the last good copy, sent back so that it can answer 304.
    QByteArray etag;
    QByteArray lastModified;
    // Seconds since 1970 of the last fetch that gave or confirmed a good copy.
    std::optional<double> lastGood;
    // The latest fetch, and why it failed when it did.
    std::optional<double> lastAttempt;
    std::optional<FeedFailure> failure;

    bool operator==(const FeedRecord&) const = default;
};

// The feeds' last good copies on disk, one folder for all (mode 0700), each feed's files named
// after a digest of its address so that no address appears in a file name, every file mode 0600.
// A copy is replaced only by a fetch that gave a whole calendar, so a failed fetch never empties
// a feed. The record and the copy are written atomically; a process that dies mid-write leaves
// the previous ones.
class FeedCache {
public:
    explicit FeedCache(QString folder);

    [[nodiscard]] const QString& folder() const { return m_folder; }
    // Makes the folder when missing and sets its mode; false when it cannot be made.
    [[nodiscard]] bool prepare() const;

    // The name of a feed's files, the same for the same address in every run.
    [[nodiscard]] static QString keyFor(const QUrl& address);

    // The last good copy of the feed (it may not exist yet).
    [[nodiscard]] QString copyPath(const QString& key) const;
    [[nodiscard]] bool hasCopy(const QString& key) const;

    // The record kept, or an empty one.
    [[nodiscard]] FeedRecord record(const QString& key) const;
    [[nodiscard]] bool store(const QString& key, const FeedRecord& record) const;

    // Removes the feed's copy and record.
    void forget(const QString& key) const;

private:
    QString recordPath(const QString& key) const;
    QString m_folder;
};
