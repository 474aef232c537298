#pragma once

#include "app/net/network_failure.h"
#include "core/result.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

// The one way the network clients talk HTTP(S).
namespace HttpClient {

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
};

// Sends one request on a session of its own (nothing cached, no cookies, no stored credentials,
// redirects followed only within the same origin so credentials never travel elsewhere), under
// the loopback pin when the host is "127.0.0.1". Gives the body of a reply with a 2xx status.
// `rejected` for any other status (carrying it), for a body above Network::maxReplyBytes (reading
// stops and the transfer is aborted as soon as the limit is passed) and for a reply that is not
// HTTP; the platform's transport error otherwise, a timeout included.
[[nodiscard]] QCoro::Task<Result<QByteArray, NetworkFailure>> send(Request request);

} // namespace HttpClient
