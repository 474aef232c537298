/*
 * Turns each request that the model or the settings screen can make into one call of the `Network`
 * client. `networkAccess` gathers the address, credentials, timeout and pin locations into a
 * single value, and `InternetLink` builds that value anew through `access()` for every request.
 * `NetworkLink::internet` hands the link out as its interface, since the class itself is local to
 * this source. The link changes nothing of its own between requests, so several can be in flight
 * at once.
 */
#include "app/model/network_link.h"

#include "core/credentials.h"
#include "core/meeting_source.h"
#include "net/network.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Not coroutines themselves: each hands back the client's own task, so nothing here outlives the
// call. The settings and credentials are read afresh for every request, so a change takes effect
// with the next one.
class InternetLink final : public NetworkLink {
public:
    InternetLink(const Clock& clock, const Settings& settings, const SecretStore& secrets,
                 std::chrono::milliseconds timeout, QStringList pinLocations)
        : m_clock(clock), m_settings(settings), m_secrets(secrets), m_timeout(timeout),
          m_pinLocations(std::move(pinLocations)) {}

    QCoro::Task<Result<ServerState, NetworkFailure>> serverState() override {
        return Network::server<ServerState>(access(), QStringLiteral("state"));
    }
    QCoro::Task<Result<OKResponse, NetworkFailure>> serverPost(QString path,
                                                               QByteArray body) override {
        return Network::server<OKResponse>(access(), std::move(path), std::move(body));
    }
    QCoro::Task<Result<std::optional<QString>, NetworkFailure>> push(Meeting meeting) override {
        return Network::push(access(), std::move(meeting), false, m_clock);
    }
    QCoro::Task<Result<ReceiptResponse, NetworkFailure>> receipt(QString receipt) override {
        return Network::receipt(access(), std::move(receipt));
    }
    QCoro::Task<Result<Done, NetworkFailure>> cancel(QString receipt) override {
        return Network::cancel(access(), std::move(receipt));
    }
    QCoro::Task<Result<Done, NetworkFailure>> cancelTag(QString tag) override {
        return Network::cancelTag(access(), std::move(tag));
    }

    QCoro::Task<Result<OKResponse, NetworkFailure>> serverTest() override {
        // Sends an empty JSON object rather than no body: the call without a body is the form
        // `serverState` uses.
        return Network::server<OKResponse>(access(), QStringLiteral("test"), QByteArray("{}"));
    }
    // Takes the same way as `push`, but with `true` as the third argument. The clock is read once,
    // so the sample's start and end agree: read at 1000, it runs from 1000 to 1060.
    QCoro::Task<Result<std::optional<QString>, NetworkFailure>> pushTest() override {
        const double now = m_clock.now();
        Meeting sample{
            QStringLiteral("test"), QStringLiteral("Test"), now,   now + 60, QStringLiteral("Test"),
            std::nullopt,           MeetingSource::mac,     false, false};
        return Network::push(access(), std::move(sample), true, m_clock);
    }
    QCoro::Task<Result<OKResponse, NetworkFailure>> handOverPushover(QString user,
                                                                     QString token) override {
        // The user key and token come from the arguments, not from the secret store, so values not
        // yet saved can be handed over. QJsonDocument escapes quotes and backslashes in them.
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("user"), user},
                                                          {QStringLiteral("token"), token}})
                                    .toJson(QJsonDocument::Compact);
        return Network::server<OKResponse>(access(), QStringLiteral("pushover"), body);
    }
    QCoro::Task<Result<OKResponse, NetworkFailure>> clearSnapshot() override {
        return Network::server<OKResponse>(access(), QStringLiteral("snapshot"),
                                           QByteArray(R"({"events":[]})"));
    }

private:
    [[nodiscard]] NetworkAccess access() const {
        return networkAccess(m_settings, m_secrets, m_timeout, m_pinLocations);
    }

    // Held by reference, which is what lets `access()` see later changes; copies would freeze the
    // settings and secrets as they were when the link was made.
    const Clock& m_clock;
    const Settings& m_settings;
    const SecretStore& m_secrets;
    const std::chrono::milliseconds m_timeout;
    // Copied into each request's access value. Moving it out would leave the next request without
    // pin locations.
    const QStringList m_pinLocations;
};

} // namespace

std::unique_ptr<NetworkLink> NetworkLink::internet(const Clock& clock, const Settings& settings,
                                                   const SecretStore& secrets,
                                                   std::chrono::milliseconds timeout,
                                                   QStringList pinLocations) {
    return std::make_unique<InternetLink>(clock, settings, secrets, timeout,
                                          std::move(pinLocations));
}

NetworkAccess networkAccess(const Settings& settings, const SecretStore& secrets,
                            std::chrono::milliseconds timeout, QStringList pinLocations) {
    // Nothing is checked here: the keyring store answers "" for an item it has not read yet, and
    // the request is then built from that.
    return NetworkAccess{
        .serverURL = settings.serverURL(),
        .serverToken = Secrets::credential(secrets.get(QString(KeyringAccount::serverToken))),
        .pushoverAPIHost = settings.pushoverAPIHost(),
        .pushoverUser = Secrets::credential(secrets.get(QString(KeyringAccount::pushoverUser))),
        .pushoverToken = Secrets::credential(secrets.get(QString(KeyringAccount::pushoverToken))),
        .timeout = timeout,
        .pinLocations = std::move(pinLocations)};
}
