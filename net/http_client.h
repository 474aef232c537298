#pragma once

#include "core/result.h"
#include "net/network_failure.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>
#include <utility>

// The one way the programs talk HTTP(S), to any number of servers.
namespace HttpClient {

// A reply body larger than this is refused unless a request names its own limit.
inline constexpr qint64 defaultMaxReplyBytes = 8'000'000;

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// What happens when a server answers with a redirect (301, 302, 303, 307 or 308).
enum class Redirects {
    // Followed only to the same scheme, host and port, so credentials never travel elsewhere.
    sameOrigin,
    // Followed to any https address; to another origin only when the request carries no
    // credentials (neither `authorization` nor `secrets`). A feed's host may move it elsewhere.
    secure,
    // Not followed: the redirect is the reply, its Location header included.
    none,
};

struct Request {
    QUrl url;
    // POST with this body when present, GET otherwise.
    std::optional<QByteArray> body;
    QByteArray contentType;
    // The whole Authorization header value; no header when empty.
    QByteArray authorization;
    // Credentials in this request, kept out of every failure text.
    QStringList secrets;
    std::chrono::milliseconds timeout;
    // Where the loopback pin is looked for (ServerTrust).
    QStringList pinLocations;
    // More request headers, sent as given (If-None-Match, If-Modified-Since, Accept, …).
    HeaderList headers = {};
    // The largest body accepted, in bytes once decoded.
    qint64 maxReplyBytes = defaultMaxReplyBytes;
    Redirects redirects = Redirects::sameOrigin;
    // The most redirects followed for one request; one more is refused.
    int maxRedirects = 10;
};

// A server's final answer.
struct Reply {
    int status = 0;
    // As the server sent them, in its order.
    HeaderList headers;
    QByteArray body;
    // The address that answered, after the redirects followed.
    QUrl url;

    // The value of the first header of this name, compared without case; empty when absent.
    [[nodiscard]] QByteArray header(const QByteArray& name) const;
    [[nodiscard]] bool hasHeader(const QByteArray& name) const;
};

// Sends one request on a session of its own (nothing cached, no cookies, no stored credentials),
// redirects followed as the request says, under the loopback pin when the host is "127.0.0.1".
// Gives the final reply whatever its status, a 304 to a conditional request included.
// `rejected` for a body above the request's limit (reading stops and the transfer is aborted as
// soon as the limit is passed), for a reply that is not HTTP, and for a redirect the policy
// refuses or one too many (carrying its status); the platform's transport error otherwise, a
// timeout included.
[[nodiscard]] QCoro::Task<Result<Reply, NetworkFailure>> fetch(Request request);

// fetch for callers that want only success: gives the body of a reply with a 2xx status and
// `rejected` for any other status (carrying it), decided as soon as the status arrives.
[[nodiscard]] QCoro::Task<Result<QByteArray, NetworkFailure>> send(Request request);

} // namespace HttpClient
