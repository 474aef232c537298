#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A calendar the user subscribed to by address, under the name they gave it.
struct FeedSubscription {
    QString name;
    // Already normalized (see FeedAddress): the address fetched.
    QUrl url;

    bool operator==(const FeedSubscription&) const = default;

    // The id its calendar has in include/exclude lists: "feed:" and a digest of the address, so
    // that the address itself never reaches the settings file.
    [[nodiscard]] QString calendarId() const;
    // Name and host, as the user is shown it.
    [[nodiscard]] QString shown() const;
};

// The list as kept in one secret item: a JSON array of {"name", "url"}. Entries whose address is
// not one a feed may be read from are dropped; absent when the text is not such a list at all.
namespace FeedSubscriptions {

[[nodiscard]] QByteArray encode(const QList<FeedSubscription>& feeds);
[[nodiscard]] std::optional<QList<FeedSubscription>> decode(const QByteArray& stored);

// The feed of that name, compared without regard to case.
[[nodiscard]] std::optional<FeedSubscription> named(const QList<FeedSubscription>& feeds,
                                                    const QString& name);

} // namespace FeedSubscriptions
