#pragma once

#include "core/clock.h"
#include "core/meeting.h"
#include "core/result.h"
#include "net/http_client.h"
#include "net/network_access.h"
#include "net/network_error.h"
#include "net/network_failure.h"
#include "net/pushover/pushover_replies.h"
#include "net/server_replies.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

// The clients of the user's own server and of Pushover. Every operation is one request, awaited
// on the main thread, on a fresh session (no cache, no cookies or credentials kept between
// requests), over HTTPS only, timing out after 15 seconds, with reply bodies refused above
// 8,000,000 bytes. The addresses, credentials, timeout and pin locations come with every call
// (NetworkAccess). Requests to "127.0.0.1" are pinned to the server's certificate (ServerTrust).
// Nothing is retried here.
namespace Network {

inline constexpr qint64 maxReplyBytes = HttpClient::defaultMaxReplyBytes;

// ---- The user's server ----

// The address of one endpoint: the "serverURL" setting with `path` appended as one more path
// component. `configuration` unless the setting is an https URL with a host and without user,
// password, query or fragment.
[[nodiscard]] Result<QUrl, NetworkError> serverURL(const NetworkAccess& access,
                                                   const QString& path);

// One request to the server: POST with `body` when given (compact JSON), GET otherwise; both
// carry "Content-Type: application/json" and the bearer token "server-token" (at least 32
// characters, else `configuration` before anything is sent). Gives the body of a 2xx reply.
[[nodiscard]] QCoro::Task<Result<QByteArray, NetworkFailure>>
serverBytes(NetworkAccess access, QString path, std::optional<QByteArray> body = std::nullopt);

// serverBytes decoded as `Reply` (ServerState for "state", OKResponse for the POSTs).
template <typename Reply>
[[nodiscard]] QCoro::Task<Result<Reply, NetworkFailure>>
server(NetworkAccess access, QString path, std::optional<QByteArray> body = std::nullopt) {
    auto reply = co_await serverBytes(std::move(access), std::move(path), std::move(body));
    if (!reply)
        co_return reply.error();
    co_return Reply::decode(reply.value());
}

// ---- Pushover ----

// Sends a meeting alert (emergency priority, repeated until acknowledged, tagged with the
// meeting's id) or, with `test`, a high-priority test message. Needs "pushover-user" and
// "pushover-token" of exactly 30 characters, else `configuration` before anything is sent. Gives
// the receipt of an emergency message (absent for others); `invalidResponse` unless the service
// answers status 1. `clock` is read once, before the call first suspends.
[[nodiscard]] QCoro::Task<Result<std::optional<QString>, NetworkFailure>>
push(NetworkAccess access, Meeting meeting, bool test, const Clock& clock);

// Whether Pushover refused the message itself: a 4xx reply other than 429 ("too many requests").
// The same message would be refused again, so it is no fault to retry; a 429, a 5xx reply or a
// transport failure may pass.
[[nodiscard]] bool refusedByPushover(const NetworkFailure& failure);

// Polls a receipt (30 letters or digits, else `invalidResponse` before anything is sent);
// `invalidResponse` unless the service answers status 1.
[[nodiscard]] QCoro::Task<Result<ReceiptResponse, NetworkFailure>> receipt(NetworkAccess access,
                                                                           QString receipt);

// Stops the repetition of one emergency message. A malformed receipt id is silently done
// without a request.
[[nodiscard]] QCoro::Task<Result<Done, NetworkFailure>> cancel(NetworkAccess access,
                                                               QString receipt);

// Stops the repetition of every emergency message tagged with a meeting id (64 lowercase hex
// digits, else `invalidResponse` before anything is sent).
[[nodiscard]] QCoro::Task<Result<Done, NetworkFailure>> cancelTag(NetworkAccess access,
                                                                  QString tag);

// A form body: the pairs in ascending key order, each name and value percent-encoded as URL
// query items are (unreserved characters and !*'();:@$,/? stay; "&", "=", spaces, non-ASCII and
// the rest become %XX of their UTF-8 bytes), "+" sent as "%2B"; empty without fields.
[[nodiscard]] QByteArray form(const QMap<QString, QString>& fields);

// The Pushover web page where the user registers an application token.
[[nodiscard]] QUrl pushoverAppRegistrationURL();

} // namespace Network
