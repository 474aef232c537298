#include "app/model/network_link.h"

#include "core/credentials.h"
#include "core/meeting_source.h"
#include "net/api/server_endpoint.h"
#include "net/api/server_requests.h"
#include "net/network.h"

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
        return Network::server<ServerState>(access(), ServerEndpoints::path(ServerEndpoint::state));
    }
    QCoro::Task<Result<OKResponse, NetworkFailure>>
    uploadSnapshot(QList<Meeting> meetings) override {
        return post(ServerEndpoint::snapshot, SnapshotRequest{std::move(meetings)}.encode());
    }
    QCoro::Task<Result<OKResponse, NetworkFailure>> acknowledge(QString id) override {
        return post(ServerEndpoint::ack, AckRequest{std::move(id)}.encode());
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
        return post(ServerEndpoint::test, TestRequest{}.encode());
    }
    QCoro::Task<Result<std::optional<QString>, NetworkFailure>> pushTest() override {
        const double now = m_clock.now();
        Meeting sample{
            QStringLiteral("test"), QStringLiteral("Test"), now,   now + 60, QStringLiteral("Test"),
            std::nullopt,           MeetingSource::mac,     false, false};
        return Network::push(access(), std::move(sample), true, m_clock);
    }
    QCoro::Task<Result<OKResponse, NetworkFailure>> handOverPushover(QString user,
                                                                     QString token) override {
        return post(ServerEndpoint::pushover,
                    PushoverHandOver{std::move(user), std::move(token)}.encode());
    }
    QCoro::Task<Result<OKResponse, NetworkFailure>> clearSnapshot() override {
        return uploadSnapshot({});
    }

private:
    [[nodiscard]] QCoro::Task<Result<OKResponse, NetworkFailure>> post(ServerEndpoint endpoint,
                                                                       QByteArray body) const {
        return Network::server<OKResponse>(access(), ServerEndpoints::path(endpoint),
                                           std::move(body));
    }
    [[nodiscard]] NetworkAccess access() const {
        return networkAccess(m_settings, m_secrets, m_timeout, m_pinLocations);
    }

    const Clock& m_clock;
    const Settings& m_settings;
    const SecretStore& m_secrets;
    const std::chrono::milliseconds m_timeout;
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
    return NetworkAccess{
        .serverURL = settings.serverURL(),
        .serverToken = Secrets::credential(secrets.get(QString(KeyringAccount::serverToken))),
        .pushoverAPIHost = settings.pushoverAPIHost(),
        .pushoverUser = Secrets::credential(secrets.get(QString(KeyringAccount::pushoverUser))),
        .pushoverToken = Secrets::credential(secrets.get(QString(KeyringAccount::pushoverToken))),
        .timeout = timeout,
        .pinLocations = std::move(pinLocations)};
}
