#include "net/http_client.h"

#include "net/server_trust.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoroNetworkReply>

#include <algorithm>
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

// The statuses that send a client on to their Location; every other 3xx (a 304 above all) is an
// answer.
bool isFollowed(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The errors by which Qt reports an HTTP status rather than a failure to reach the server.
bool isStatusError(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

bool isSameOrigin(const QUrl& one, const QUrl& other) {
    return one.scheme() == other.scheme() && one.host() == other.host() &&
           one.port(443) == other.port(443);
}

bool carriesCredentials(const HttpClient::Request& request) {
    if (!request.authorization.isEmpty())
        return true;
    return std::any_of(request.secrets.begin(), request.secrets.end(),
                       [](const QString& secret) { return !secret.isEmpty(); });
}

// Whether a `secure` request first sent to `origin` may go on to `target`.
bool mayFollow(const HttpClient::Request& request, const QUrl& origin, const QUrl& target) {
    if (!target.isValid() || target.scheme() != QLatin1String("https") || target.host().isEmpty())
        return false;
    return !carriesCredentials(request) || isSameOrigin(origin, target);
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
    if (!request.contentType.isEmpty())
        result.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    for (const auto& [name, value] : request.headers)
        result.setRawHeader(name, value);
    if (!request.authorization.isEmpty())
        result.setRawHeader("Authorization", request.authorization);
    // Same-origin redirects are Qt's to follow; a `secure` request follows its own, hop by hop.
    if (request.redirects == HttpClient::Redirects::sameOrigin) {
        result.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::SameOriginRedirectPolicy);
        result.setMaximumRedirectsAllowed(request.maxRedirects);
    } else {
        result.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::ManualRedirectPolicy);
    }
    result.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    result.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    result.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    result.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    return result;
}

// One request and its answer (Qt's own redirects included); with `successOnly` any status other
// than 2xx or a redirect the caller follows ends it as soon as it arrives.
QCoro::Task<Result<HttpClient::Reply, NetworkFailure>> transfer(HttpClient::Request request,
                                                                bool successOnly) {
    const bool followedHere = request.redirects == HttpClient::Redirects::secure;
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
        if (!status.isValid() ||
            (isFollowed(status.toInt()) && request.redirects != HttpClient::Redirects::none))
            return;
        // A compressed body's length says nothing about its size once decoded.
        const bool plain = !transfer->hasRawHeader("Content-Encoding") ||
                           transfer->rawHeader("Content-Encoding").trimmed() == "identity";
        const QVariant length = transfer->header(QNetworkRequest::ContentLengthHeader);
        const bool unwanted = successOnly && !isSuccess(status.toInt()) &&
                              !(followedHere && isFollowed(status.toInt()));
        if (unwanted)
            refusedStatus = status.toInt();
        if (unwanted ||
            (plain && length.isValid() && length.toLongLong() > request.maxReplyBytes)) {
            refused = true;
            transfer->abort();
        }
    });
    auto readAvailable = [&] {
        if (refused)
            return;
        const QByteArray chunk = transfer->readAll();
        if (body.size() + chunk.size() > request.maxReplyBytes) {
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
    // A redirect Qt was to follow and did not: to another origin, or one too many.
    if (status.isValid() && isFollowed(status.toInt()) && !followedHere &&
        request.redirects != HttpClient::Redirects::none)
        co_return NetworkFailure::rejected(status.toInt());
    if (status.isValid() && successOnly && !isSuccess(status.toInt()) &&
        !(followedHere && isFollowed(status.toInt())))
        co_return NetworkFailure::rejected(status.toInt());
    // Qt reports statuses such as 404 or 503 as errors too; to fetch they are answers.
    if (transfer->error() != QNetworkReply::NoError &&
        !(status.isValid() && isStatusError(transfer->error())))
        co_return NetworkFailure::transport(transfer->error(),
                                            withoutSecrets(transfer->errorString(), request));
    if (!status.isValid())
        co_return NetworkFailure(NetworkError::rejected);
    readAvailable();
    if (refused)
        co_return NetworkFailure(NetworkError::rejected);
    co_return HttpClient::Reply{.status = status.toInt(),
                                .headers = transfer->rawHeaderPairs(),
                                .body = std::move(body),
                                .url = transfer->url()};
}

// The request a redirect sends on: the Location resolved against the address that answered; the
// body goes along only where the status keeps the method (307, 308).
std::optional<HttpClient::Request> nextHop(const HttpClient::Request& request,
                                           const HttpClient::Reply& reply, const QUrl& origin) {
    const QUrl target = reply.url.resolved(QUrl::fromEncoded(reply.header("Location")));
    if (!mayFollow(request, origin, target))
        return std::nullopt;
    HttpClient::Request next = request;
    next.url = target;
    if (reply.status != 307 && reply.status != 308)
        next.body.reset();
    return next;
}

// The whole exchange: a `secure` request follows its redirects here, each hop checked, within
// one timeout for them all.
QCoro::Task<Result<HttpClient::Reply, NetworkFailure>> exchange(HttpClient::Request request,
                                                                bool successOnly) {
    if (request.redirects != HttpClient::Redirects::secure)
        co_return co_await transfer(std::move(request), successOnly);
    const QUrl origin = request.url;
    const QDeadlineTimer deadline(request.timeout);
    for (int hops = 0;; ++hops) {
        request.timeout = std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
        auto reply = co_await transfer(request, successOnly);
        if (!reply || !isFollowed(reply.value().status))
            co_return reply;
        const int status = reply.value().status;
        auto next =
            hops < request.maxRedirects ? nextHop(request, reply.value(), origin) : std::nullopt;
        if (!next)
            co_return NetworkFailure::rejected(status);
        request = std::move(*next);
    }
}

} // namespace

QByteArray HttpClient::Reply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HttpClient::Reply::hasHeader(const QByteArray& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QCoro::Task<Result<HttpClient::Reply, NetworkFailure>> HttpClient::fetch(Request request) {
    co_return co_await exchange(std::move(request), false);
}

QCoro::Task<Result<QByteArray, NetworkFailure>> HttpClient::send(Request request) {
    auto reply = co_await exchange(std::move(request), true);
    if (!reply)
        co_return reply.error();
    co_return std::move(reply).value().body;
}
