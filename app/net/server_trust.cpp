#include "app/net/server_trust.h"

#include "app/net/network_seams.h"
#include "app/platform/resource_folder.h"

#include <QFile>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>
#include <QStandardPaths>

namespace {

// A certificate is a few kilobytes; anything far larger is not one and is not read whole.
constexpr qint64 maxPinBytes = 1024 * 1024;

bool presentsPin(const QNetworkReply* reply) {
    return ServerTrust::trusts(reply->sslConfiguration().peerCertificateChain());
}

} // namespace

bool ServerTrust::isPinned(const QUrl& url) {
    return url.host() == loopbackHost;
}

QStringList ServerTrust::pinLocations() {
    if (auto locations = NetworkSeams::pinLocations())
        return *locations;
    QStringList locations{ResourceFolder::path() + u'/' + pinFileName};
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty())
        locations.append(config + QStringLiteral("/Hourward/") + pinFileName);
    return locations;
}

std::optional<QByteArray> ServerTrust::pinnedCertificate() {
    for (const QString& location : pinLocations()) {
        QFile file(location);
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxPinBytes)
            continue;
        return file.read(maxPinBytes);
    }
    return std::nullopt;
}

bool ServerTrust::trusts(const QList<QSslCertificate>& chain) {
    if (chain.isEmpty())
        return false;
    const auto pin = pinnedCertificate();
    if (!pin || pin->isEmpty())
        return false;
    return chain.first().toDer() == *pin;
}

void ServerTrust::guard(QNetworkReply* reply) {
    // A self-signed pin fails ordinary validation (issuer, name, perhaps expiry): for the pinned
    // leaf those complaints are exactly what is expected and are set aside; for any other leaf
    // they stand and the handshake fails.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [reply](const QList<QSslError>& errors) {
                         if (presentsPin(reply))
                             reply->ignoreSslErrors(errors);
                     });
    // Ordinary validation may also pass for a certificate that is not the pin; every encrypted
    // connection is checked again before the request goes out on it.
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [reply] {
        if (!presentsPin(reply))
            reply->abort();
    });
}
