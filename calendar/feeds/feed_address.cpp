/*
 * Decides by scheme and host which addresses a feed may use, and makes the label shown for one.
 * `normalized` may rewrite what was typed, while `allowsRedirectTo` only tests its target.
 */
#include "calendar/feeds/feed_address.h"

#include <QHostAddress>

namespace FeedAddress {

namespace {

bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

std::optional<QUrl> normalized(const QString& typed) {
    QUrl url(typed.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("webcal") || scheme == QLatin1String("webcals"))
        url.setScheme(QStringLiteral("https"));
    else if (scheme == QLatin1String("https"))
        url.setScheme(scheme);
    else if (scheme == QLatin1String("http") && isLoopback(url))
        url.setScheme(scheme);
    else
        return std::nullopt;
    // A fragment is not sent to servers; without it, addresses differing only there become equal.
    url.setFragment(QString());
    return url;
}

bool allowsRedirectTo(const QUrl& target) {
    return target.isValid() &&
           target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !target.host().isEmpty();
}

QString shown(const QString& name, const QUrl& address) {
    return name + QStringLiteral(" · ") + address.host();
}

} // namespace FeedAddress
