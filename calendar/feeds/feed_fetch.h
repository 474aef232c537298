#pragma once

#include "calendar/feeds/feed_failure.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// One fetch of one feed: a conditional GET whose body is streamed into the feed's copy on disk.
namespace FeedFetch {

inline constexpr std::chrono::milliseconds defaultTimeout{15000};
inline constexpr qint64 defaultMaxBytes = 64LL * 1024 * 1024;
inline constexpr int defaultMaxRedirects = 5;

struct Request {
    QUrl url;
    // The validators of the copy at `copyPath`; sent only when the copy exists.
    QByteArray etag;
    QByteArray lastModified;
    // The last good copy, replaced only by a whole calendar (atomically, mode 0600).
    QString copyPath;
    // How long the transfer may stall before it counts as timed out.
    std::chrono::milliseconds timeout = defaultTimeout;
    // The most body bytes accepted, after decompression.
    qint64 maxBytes = defaultMaxBytes;
    int maxRedirects = defaultMaxRedirects;
};

struct Outcome {
    enum class Kind {
        changed,   // a new copy was written
        unchanged, // the server answered 304 to the validators
        failed,    // the copy was left as it was
    };
    Kind kind = Kind::failed;
    // Set when failed.
    std::optional<FeedFailure> failure;
    // The HTTP status when the server answered (0 otherwise).
    int status = 0;
    // The validators of the new copy (changed), or of the kept one as the server restates them
    // (unchanged; empty when it did not).
    QByteArray etag;
    QByteArray lastModified;
    // The size of the new copy.
    qint64 bytes = 0;
};

// Fetches `request.url` through `network`: compressed replies accepted and unpacked, redirects
// followed only to https and at most `maxRedirects` times, a body above `maxBytes` aborted as soon
// as it passes the limit (a Content-Length above it before a byte is read), a body that is not a
// whole iCalendar object refused. Never throws away the old copy unless a new one replaces it.
[[nodiscard]] QCoro::Task<Outcome> fetch(QNetworkAccessManager& network, Request request);

} // namespace FeedFetch
