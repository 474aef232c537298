#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QNetworkReply;

// A user's server on this computer is reached at the loopback address with a certificate that no
// authority signed. Requests to exactly "127.0.0.1" therefore trust one certificate and nothing
// else: the connection proceeds only when the server's leaf certificate is byte for byte the
// pinned one ("hourward-server.cer", DER), whatever its name, issuer, expiry or intermediates.
// Every other host (other spellings of this computer included) gets ordinary validation.
// Stateless: the pin is read afresh for every connection from the locations the request names, so
// replacing the file takes effect at once.
namespace ServerTrust {

inline constexpr QLatin1StringView loopbackHost{"127.0.0.1"};
inline constexpr QLatin1StringView pinFileName{"hourward-server.cer"};

// Whether requests to this address are pinned: its host is exactly "127.0.0.1".
[[nodiscard]] bool isPinned(const QUrl& url);

// Where a program looks for the pin, first match wins: the folder of files installed with it
// (the desktop's `<exe>/../lib/hourward`, which the caller names), then the user's configuration
// folder (`$XDG_CONFIG_HOME/Hourward/hourward-server.cer`).
[[nodiscard]] QStringList pinLocations(const QString& installedFolder);

// The pinned certificate's DER bytes from the first readable of `locations`; absent when there is
// none (then every loopback connection is refused).
[[nodiscard]] std::optional<QByteArray> pinnedCertificate(const QStringList& locations);

// The decision for the chain a loopback server presented: its first element (the leaf) equals the
// certificate pinned at `locations`.
[[nodiscard]] bool trusts(const QList<QSslCertificate>& chain, const QStringList& locations);

// Puts one request to the loopback address under the pin found at `locations`: the validation
// errors of a pinned leaf are ignored, and every encrypted connection whose leaf is not the pin is
// aborted before a byte of the request is sent, also when ordinary validation would have passed.
void guard(QNetworkReply* reply, const QStringList& locations);

} // namespace ServerTrust
