/*
 * Sends alerts to the Pushover API, polls their receipts and cancels their repetition by receipt
 * or by tag. Identifiers and push credentials are checked first, then a request is built and
 * handed to `sendPrepared`, which passes a build error on without sending. Push and receipt
 * replies must also decode and report status 1, while cancellations depend only on whether the
 * send succeeded. The credentials travel in the form or the query, never in an authorization
 * header.
 */
#include "core/credentials.h"
#include "net/http_client.h"
#include "net/network.h"
#include "net/pushover/pushover_message.h"

#include <QRegularExpression>

namespace {

const QByteArray formContentType = QByteArrayLiteral("application/x-www-form-urlencoded");

// An endpoint on the Pushover API host.
Result<QUrl, NetworkError> pushoverURL(const NetworkAccess& access, const QString& path) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(access.pushoverAPIHost, QUrl::StrictMode);
    url.setPath(path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return NetworkError::configuration;
    return url;
}

bool isReceiptID(const QString& receipt) {
    // The receipt becomes part of a URL path, so characters such as "/" or "?" that would change
    // the endpoint must not get through.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{30}$"));
    return pattern.match(receipt).hasMatch();
}

bool isMeetingTag(const QString& tag) {
    // Lowercase hex only: the same tag in capitals is refused. Alerts send the meeting's id as
    // their tag, so an id needs this form to be cancelled by tag.
    static const QRegularExpression pattern(QStringLiteral("^[a-f0-9]{64}$"));
    return pattern.match(tag).hasMatch();
}

// A form POST to the Pushover API host.
Result<HttpClient::Request, NetworkError> formRequest(const NetworkAccess& access,
                                                      const QString& path,
                                                      const QMap<QString, QString>& fields,
                                                      QStringList secrets) {
    auto url = pushoverURL(access, path);
    if (!url)
        return url.error();
    return HttpClient::Request{.url = url.value(),
                               .body = Network::form(fields),
                               .contentType = formContentType,
                               .authorization = {},
                               .secrets = std::move(secrets),
                               .timeout = access.timeout,
                               .pinLocations = access.pinLocations};
}

// The form {token} that both cancellations send.
Result<HttpClient::Request, NetworkError> cancelRequest(const NetworkAccess& access,
                                                        const QString& path) {
    const QString& token = access.pushoverToken;
    // The token is passed twice: once as the form's field and once in the list of secrets that
    // goes with the request.
    return formRequest(access, path, {{QStringLiteral("token"), token}}, {token});
}

Result<HttpClient::Request, NetworkError>
pushRequest(const NetworkAccess& access, const Meeting& meeting, bool test, double now) {
    const QString& user = access.pushoverUser;
    const QString& token = access.pushoverToken;
    if (PushoverMessage::characterCount(user) != CredentialRule::pushoverCharacters ||
        PushoverMessage::characterCount(token) != CredentialRule::pushoverCharacters)
        return NetworkError::configuration;
    QMap<QString, QString> fields = PushoverMessage::fields(meeting, test, now);
    // The order of insertion does not matter: the map sorts by key, so both credentials land in
    // their alphabetical place in the form.
    fields.insert(QStringLiteral("token"), token);
    fields.insert(QStringLiteral("user"), user);
    return formRequest(access, QStringLiteral("/1/messages.json"), fields, {token, user});
}

Result<HttpClient::Request, NetworkError> receiptRequest(const NetworkAccess& access,
                                                         const QString& receipt) {
    // The receipt is inserted unescaped, so the caller must have matched it against `isReceiptID`
    // first.
    auto url = pushoverURL(access, QStringLiteral("/1/receipts/%1.json").arg(receipt));
    if (!url)
        return url.error();
    const QString& token = access.pushoverToken;
    QUrl address = url.value();
    // `form` has already percent-encoded the token, and strict mode takes the query as encoded
    // text, so a "%2B" is not escaped a second time.
    address.setQuery(QString::fromLatin1(Network::form({{QStringLiteral("token"), token}})),
                     QUrl::StrictMode);
    return HttpClient::Request{.url = address,
                               .body = std::nullopt,
                               .contentType = QByteArrayLiteral("application/json"),
                               .authorization = {},
                               .secrets = {token},
                               .timeout = access.timeout,
                               .pinLocations = access.pinLocations};
}

QCoro::Task<Result<QByteArray, NetworkFailure>>
sendPrepared(Result<HttpClient::Request, NetworkError> request) {
    // Lets callers pass on the result of building a request unchecked: a build error becomes the
    // outcome of the call.
    if (!request)
        co_return NetworkFailure(request.error());
    co_return co_await HttpClient::send(std::move(request).value());
}

// The service's reply, kept only when its status reports success.
template <typename Response>
Result<Response, NetworkFailure> accepted(const Result<QByteArray, NetworkFailure>& reply) {
    if (!reply)
        return reply.error();
    auto response = Response::decode(reply.value());
    // A decoding failure falls through unchanged. A reply such as {"status":0} decodes well but
    // still counts as a failure here, even when it arrived without an HTTP error.
    if (response && response.value().status != 1)
        return NetworkFailure(NetworkError::invalidResponse);
    return response;
}

} // namespace

QByteArray Network::form(const QMap<QString, QString>& fields) {
    // Unreserved characters and the rest of what a query allows stay as they are; "&" and "="
    // are escaped so values cannot break the form's structure, and "+" too, because the service
    // reads a bare "+" as a space.
    static const QByteArray keptAsIs = "!*'();:@$,/?";
    QByteArray body;
    // The map iterates in key order, so equal fields give equal bytes. {user: u, expire: 600}
    // becomes "expire=600&user=u", and an empty value keeps its "=".
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        // The body is empty only before the first pair, since each pair adds at least "=".
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(it.key(), keptAsIs) + '=' +
                QUrl::toPercentEncoding(it.value(), keptAsIs);
    }
    return body;
}

QUrl Network::pushoverAppRegistrationURL() {
    return QUrl(QStringLiteral("https://pushover.net/apps/build"));
}

QCoro::Task<Result<std::optional<QString>, NetworkFailure>>
Network::push(NetworkAccess access, Meeting meeting, bool test, const Clock& clock) {
    // The clock is held by reference, so it is read here, before the first suspension, and not
    // used again.
    auto request = pushRequest(access, meeting, test, clock.now());
    const auto response = accepted<PushResponse>(co_await sendPrepared(std::move(request)));
    if (!response)
        co_return response.error();
    // May be empty on success: a status of 1 without a receipt is a valid answer.
    co_return response.value().receipt;
}

bool Network::refusedByPushover(const NetworkFailure& failure) {
    constexpr int tooManyRequests = 429;
    const std::optional<int> status = failure.httpStatus();
    // The limits are inclusive: 400 and 404 are refusals, while 429 and 500 are not. A failure
    // without an HTTP status, such as a timeout, gives false because the first test stops the
    // evaluation before the dereference.
    return status && *status >= 400 && *status <= 499 && *status != tooManyRequests;
}

QCoro::Task<Result<ReceiptResponse, NetworkFailure>> Network::receipt(NetworkAccess access,
                                                                      QString receipt) {
    // Unlike `cancel`, polling with a malformed receipt is a failure, because there is no state to
    // report.
    if (!isReceiptID(receipt))
        co_return NetworkFailure(NetworkError::invalidResponse);
    auto request = receiptRequest(access, receipt);
    co_return accepted<ReceiptResponse>(co_await sendPrepared(std::move(request)));
}

QCoro::Task<Result<Done, NetworkFailure>> Network::cancel(NetworkAccess access, QString receipt) {
    // Nothing to cancel without a well-formed receipt; the caller has nothing to retry either.
    if (!isReceiptID(receipt))
        co_return Done{};
    auto request = cancelRequest(access, QStringLiteral("/1/receipts/%1/cancel.json").arg(receipt));
    const auto reply = co_await sendPrepared(std::move(request));
    if (!reply)
        co_return reply.error();
    co_return Done{};
}

QCoro::Task<Result<Done, NetworkFailure>> Network::cancelTag(NetworkAccess access, QString tag) {
    // A malformed tag is reported as a failure, whereas `cancel` treats a malformed receipt as
    // done.
    if (!isMeetingTag(tag))
        co_return NetworkFailure(NetworkError::invalidResponse);
    auto request =
        cancelRequest(access, QStringLiteral("/1/receipts/cancel_by_tag/%1.json").arg(tag));
    const auto reply = co_await sendPrepared(std::move(request));
    if (!reply)
        co_return reply.error();
    co_return Done{};
}
