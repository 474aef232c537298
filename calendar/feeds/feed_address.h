#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The addresses a calendar feed may be read from. A private feed address carries its secret in the
// path or query, so it travels only encrypted: `https`, `webcal` (the services' name for the same
// feed, read over https), and plain `http` only to this computer's loopback address, where
// nothing crosses a network. Redirects obey the same rule, except that they never lead to plain
// http at all.
namespace FeedAddress {

// The address to fetch for what the user typed or pasted (surrounding spaces dropped,
// `webcal://` read as `https://`); absent when it is not an address a feed may be read from.
[[nodiscard]] std::optional<QUrl> normalized(const QString& typed);

// Whether a server may send the fetch on to `target`.
[[nodiscard]] bool allowsRedirectTo(const QUrl& target);

// What the user is shown of a feed: its name and the host, never the whole address
// ("Work · outlook.office365.com").
[[nodiscard]] QString shown(const QString& name, const QUrl& address);

} // namespace FeedAddress
