/*
 * Prepares and sends requests to the configured server, with the token as a bearer header.
 * `serverBytes` has `serverRequest` check the token and `serverURL` build the address before
 * `HttpClient` is called, so unusable settings end as a configuration error with nothing sent.
 */
#include "core/credentials.h"
#include "net/http_client.h"
#include "net/network.h"
#include "net/pushover/pushover_message.h"

namespace {

// Everything of a server request that is decided before it goes out.
Result<HttpClient::Request, NetworkError>
serverRequest(const NetworkAccess& access, const QString& path, std::optional<QByteArray> body) {
    const QString& token = access.serverToken;
    // Counts user-perceived characters, not code units, so a character made of several units
    // counts once.
    if (PushoverMessage::characterCount(token) < CredentialRule::minServerTokenCharacters)
        return NetworkError::configuration;
    auto url = Network::serverURL(access, path);
    if (!url)
        return url.error();
    return HttpClient::Request{.url = url.value(),
                               .body = std::move(body),
                               .contentType = QByteArrayLiteral("application/json"),
                               .authorization = "Bearer " + token.toUtf8(),
                               .secrets = QStringList{token},
                               .timeout = access.timeout,
                               .pinLocations = access.pinLocations};
}

} // namespace

Result<QUrl, NetworkError> Network::serverURL(const NetworkAccess& access, const QString& path) {
    const QString& text = access.serverURL;
    QUrl url(text, QUrl::StrictMode);
    // Plain HTTP is refused even for this computer: the token must never travel in the clear.
    if (text.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") ||
        url.host().isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return NetworkError::configuration;
    // The base path is taken in encoded form because strict mode below reads its input as already
    // encoded. A base of "/api" and the path "a/b" give "/api/a/b"; the slash is added only where
    // the base lacks one.
    QString basePath = url.path(QUrl::FullyEncoded);
    if (!basePath.endsWith(u'/'))
        basePath += u'/';
    url.setPath(basePath + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")),
                QUrl::StrictMode);
    if (!url.isValid())
        return NetworkError::configuration;
    return url;
}

QCoro::Task<Result<QByteArray, NetworkFailure>>
Network::serverBytes(NetworkAccess access, QString path, std::optional<QByteArray> body) {
    // The parameters are taken by value, so they live in the coroutine and stay valid while it is
    // suspended.
    auto request = serverRequest(access, path, std::move(body));
    if (!request)
        co_return NetworkFailure(request.error());
    co_return co_await HttpClient::send(std::move(request).value());
}
