/*
 * Derives a subscription's id and shown text from its address and name, and turns the list of
 * feeds into JSON and back. Reading is stricter than writing: decode() normalizes each address
 * again and keeps names unique, while encode() writes what it is given.
 */
#include "calendar/feeds/feed_subscription.h"

#include "calendar/feeds/feed_address.h"
#include "calendar/feeds/feed_cache.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString FeedSubscription::calendarId() const {
    return QStringLiteral("feed:") + FeedCache::keyFor(url);
}

QString FeedSubscription::shown() const {
    return FeedAddress::shown(name, url);
}

namespace FeedSubscriptions {

QByteArray encode(const QList<FeedSubscription>& feeds) {
    QJsonArray array;
    for (const FeedSubscription& feed : feeds)
        array.append(QJsonObject{{QStringLiteral("name"), feed.name},
                                 {QStringLiteral("url"), feed.url.toString(QUrl::FullyEncoded)}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<FeedSubscription>> decode(const QByteArray& stored) {
    // Blank text means no feeds yet, which callers can tell from text that is not a JSON array
    // (absent).
    if (stored.trimmed().isEmpty())
        return QList<FeedSubscription>{};
    const QJsonDocument document = QJsonDocument::fromJson(stored);
    if (!document.isArray())
        return std::nullopt;
    QList<FeedSubscription> feeds;
    for (const QJsonValue& entry : document.array()) {
        const QString name = entry.toObject().value(QStringLiteral("name")).toString().trimmed();
        const std::optional<QUrl> url =
            FeedAddress::normalized(entry.toObject().value(QStringLiteral("url")).toString());
        // Entries of a wrong type read as empty strings and drop out here. Of "Work" and a later
        // "work", the first stays.
        if (!name.isEmpty() && url && !named(feeds, name))
            feeds.append({name, *url});
    }
    return feeds;
}

std::optional<FeedSubscription> named(const QList<FeedSubscription>& feeds, const QString& name) {
    for (const FeedSubscription& feed : feeds) {
        // Only the name asked for is trimmed; decode() has already trimmed the stored ones.
        if (feed.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return feed;
    }
    return std::nullopt;
}

} // namespace FeedSubscriptions
