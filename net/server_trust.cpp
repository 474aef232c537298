#include "net/server_trust.h"

#include <QFile>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>
#include <QStandardPaths>

namespace {

// A certificate is a few kilobytes; anything far larger is not one and is not read whole.
constexpr qint64 maxPinBytes = qint64{1024} * 1024;

bool presentsPin(const QNetworkReply* reply, const QStringList& locations) {
    return ServerTrust::trusts(reply->sslConfiguration().peerCertificateChain(), locations);
}

} // namespace

bool ServerTrust::isPinned(const QUrl& url) {
    return url.host() == loopbackHost;
}

QStringList ServerTrust::pinLocations(const QString& installedFolder) {
    QStringList locations{installedFolder + u'/' + pinFileName};
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty())
        locations.append(config + QStringLiteral("/Hourward/") + pinFileName);
    return locations;
}

std::optional<QByteArray> ServerTrust::pinnedCertificate(const QStringList& locations) {
    for (const QString& location : locations) {
        QFile file(location);
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxPinBytes)
            continue;
        return file.read(maxPinBytes);
    }
    return std::nullopt;
}

bool ServerTrust::trusts(const QList<QSslCertificate>& chain, const QStringList& locations) {
    if (chain.isEmpty())
        return false;
    const auto pin = pinnedCertificate(locations);
    if (!pin || pin->isEmpty())
        return false;
    return chain.first().toDer() == *pin;
}

void ServerTrust::guard(QNetworkReply* reply, const QStringList& locations) {
    // A self-signed pin fails ordinary validation (issuer, name, perhaps expiry): for the pinned
    // leaf those complaints are exactly what is expected and are set aside; for any other leaf
    // they stand and the handshake fails.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [reply, locations](const QList<QSslError>& errors) {
                         if (presentsPin(reply, locations))
                             reply->ignoreSslErrors(errors);
                     });
    // Ordinary validation may also pass for a certificate that is not the pin; every encrypted
    // connection is checked again before the request goes out on it.
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [reply, locations] {
        if (!presentsPin(reply, locations))
            reply->abort();
    });
}
