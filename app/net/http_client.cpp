#include "app/net/http_client.h"

#include "app/net/network.h"
#include "app/net/server_trust.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoroNetworkReply>

#include <memory>

namespace {

// Replies and their session are released with deleteLater: the coroutine resumes inside the
// reply's own finished() signal.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Keeps the transfer's unread bytes small, so a sender faster than the main thread is slowed
// down instead of piling data up in memory.
constexpr qint64 readBufferBytes = qint64{64} * 1024;

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

bool isRedirect(int status) {
    return status >= 300 && status <= 399;
}

// Qt's error texts may quote the address, whose query can carry a token.
QString withoutSecrets(QString text, const HttpClient::Request& request) {
    const QUrl bare = request.url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    text.replace(request.url.toString(QUrl::FullyEncoded), bare.toString(QUrl::FullyEncoded));
    text.replace(request.url.toString(), bare.toString());
    text.replace(request.url.toDisplayString(), bare.toDisplayString());
    for (const QString& secret : request.secrets) {
        if (secret.isEmpty())
            continue;
        text.replace(secret, QStringLiteral("…"));
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret)), QStringLiteral("…"));
    }
    return text;
}

QNetworkRequest networkRequest(const HttpClient::Request& request) {
    QNetworkRequest result(request.url);
    result.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    if (!request.authorization.isEmpty())
        result.setRawHeader("Authorization", request.authorization);
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::SameOriginRedirectPolicy);
    result.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    result.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    result.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    result.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    return result;
}

} // namespace

QCoro::Task<Result<QByteArray, NetworkFailure>> HttpClient::send(Request request) {
    std::unique_ptr<QNetworkAccessManager, DeleteLater> session(new QNetworkAccessManager);
    const QNetworkRequest outgoing = networkRequest(request);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        request.body ? session->post(outgoing, *request.body) : session->get(outgoing));
    reply->setReadBufferSize(readBufferBytes);
    if (ServerTrust::isPinned(request.url))
        ServerTrust::guard(reply.get(), request.pinLocations);

    QByteArray body;
    bool refused = false;
    // The status of a reply refused for it, so callers can tell a refusal from a fault.
    int refusedStatus = 0;
    bool timedOut = false;
    // Owns the connections below, so none outlives this call.
    QObject scope;
    QNetworkReply* const transfer = reply.get();

    // Each handler ends with abort() when it stops the transfer: abort() finishes the reply at
    // once, which resumes this coroutine and ends `scope` before the handler returns.
    QObject::connect(transfer, &QNetworkReply::metaDataChanged, &scope, [&] {
        const QVariant status = transfer->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || isRedirect(status.toInt()))
            return;
        // A compressed body's length says nothing about its size once decoded.
        const bool plain = !transfer->hasRawHeader("Content-Encoding") ||
                           transfer->rawHeader("Content-Encoding").trimmed() == "identity";
        const QVariant length = transfer->header(QNetworkRequest::ContentLengthHeader);
        if (!isSuccess(status.toInt()))
            refusedStatus = status.toInt();
        if (!isSuccess(status.toInt()) ||
            (plain && length.isValid() && length.toLongLong() > Network::maxReplyBytes)) {
            refused = true;
            transfer->abort();
        }
    });
    auto readAvailable = [&] {
        if (refused)
            return;
        const QByteArray chunk = transfer->readAll();
        if (body.size() + chunk.size() > Network::maxReplyBytes) {
            refused = true;
            body.clear();
            transfer->abort();
            return;
        }
        body += chunk;
    };
    QObject::connect(transfer, &QNetworkReply::readyRead, &scope, readAvailable);

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &scope, [&] {
        timedOut = true;
        transfer->abort();
    });
    deadline.start(request.timeout);

    co_await transfer;
    deadline.stop();

    if (refusedStatus != 0)
        co_return NetworkFailure::rejected(refusedStatus);
    if (refused)
        co_return NetworkFailure(NetworkError::rejected);
    if (timedOut)
        co_return NetworkFailure::transport(QNetworkReply::TimeoutError,
                                            QStringLiteral("The request timed out."));
    const QVariant status = transfer->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !isSuccess(status.toInt()))
        co_return NetworkFailure::rejected(status.toInt());
    if (transfer->error() != QNetworkReply::NoError)
        co_return NetworkFailure::transport(transfer->error(),
                                            withoutSecrets(transfer->errorString(), request));
    if (!status.isValid())
        co_return NetworkFailure(NetworkError::rejected);
    readAvailable();
    if (refused)
        co_return NetworkFailure(NetworkError::rejected);
    co_return body;
}
