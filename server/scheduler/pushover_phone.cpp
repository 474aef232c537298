/*
 * Carries out the scheduler's push, receipt and cancel requests through the Network client and
 * reduces the results to the few outcomes the scheduler acts on. Each call builds its access
 * settings from the credentials passed in, so one object can serve several accounts and keeps only
 * the clock, host and pin locations.
 */
#include "server/scheduler/pushover_phone.h"

#include "net/network.h"

namespace {

// The server fields stay empty, as these requests are for Pushover.
NetworkAccess accessFor(const PhoneService::Credentials& credentials, const QString& apiHost,
                        const QStringList& pinLocations) {
    return NetworkAccess{.serverURL = QString(),
                         .serverToken = QString(),
                         .pushoverAPIHost = apiHost,
                         .pushoverUser = credentials.user,
                         .pushoverToken = credentials.token,
                         .timeout = Network::requestTimeout,
                         .pinLocations = pinLocations};
}

// What the health report says about a failure: the status or the transport's complaint, never
// a credential (the client's texts hold none).
QString describe(const NetworkFailure& failure) {
    // Without an HTTP status there is no code to quote, so the client's own text is used.
    if (const auto status = failure.httpStatus())
        return QStringLiteral("Pushover answered %1").arg(*status);
    return QStringLiteral("Pushover unreachable: %1").arg(failure.text());
}

} // namespace

QCoro::Task<PhoneService::PushOutcome> PushoverPhone::push(Credentials credentials, Meeting meeting,
                                                           bool test) {
    const auto sent = co_await Network::push(accessFor(credentials, m_apiHost, m_pinLocations),
                                             std::move(meeting), test, m_clock);
    if (sent)
        co_return PushOutcome{PushOutcome::Kind::sent, sent.value(), QString()};
    // A configuration error or an invalid response counts as refused too, which makes the
    // scheduler record a refusal instead of setting a retry time.
    const bool refused = Network::refusedByPushover(sent.error()) ||
                         sent.error() == NetworkError::configuration ||
                         sent.error() == NetworkError::invalidResponse;
    co_return PushOutcome{refused ? PushOutcome::Kind::refused : PushOutcome::Kind::failed,
                          std::nullopt, describe(sent.error())};
}

QCoro::Task<PhoneService::ReceiptOutcome> PushoverPhone::receipt(Credentials credentials,
                                                                 QString receipt) {
    const auto polled = co_await Network::receipt(accessFor(credentials, m_apiHost, m_pinLocations),
                                                  std::move(receipt));
    // All flags stay false, so the scheduler leaves the receipt as it is and can ask again.
    if (!polled)
        co_return ReceiptOutcome{};
    // The client reports both as numbers; anything but zero counts as true.
    co_return ReceiptOutcome{true, polled.value().acknowledged != 0, polled.value().expired != 0};
}

QCoro::Task<bool> PushoverPhone::cancelTag(Credentials credentials, QString tag) {
    const auto cancelled = co_await Network::cancelTag(
        accessFor(credentials, m_apiHost, m_pinLocations), std::move(tag));
    co_return bool(cancelled);
}
