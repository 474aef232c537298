#pragma once

#include "app/model/secret_store.h"
#include "app/platform/resource_folder.h"
#include "app/platform/settings.h"
#include "core/clock.h"
#include "core/meeting.h"
#include "core/result.h"
#include "net/network_access.h"
#include "net/network_failure.h"
#include "net/pushover/pushover_replies.h"
#include "net/server_replies.h"
#include "net/server_trust.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

// The user's server and the phone service, as the model and the settings screen use them.
class NetworkLink {
public:
    virtual ~NetworkLink() = default;

    // The server's "state".
    [[nodiscard]] virtual QCoro::Task<Result<ServerState, NetworkFailure>> serverState() = 0;
    // A POST of a JSON body to one of the server's endpoints ("snapshot", "ack").
    [[nodiscard]] virtual QCoro::Task<Result<OKResponse, NetworkFailure>>
    serverPost(QString path, QByteArray body) = 0;

    // The emergency phone alert for a meeting; gives its receipt when one came.
    [[nodiscard]] virtual QCoro::Task<Result<std::optional<QString>, NetworkFailure>>
    push(Meeting meeting) = 0;
    [[nodiscard]] virtual QCoro::Task<Result<ReceiptResponse, NetworkFailure>>
    receipt(QString receipt) = 0;
    [[nodiscard]] virtual QCoro::Task<Result<Done, NetworkFailure>> cancel(QString receipt) = 0;
    [[nodiscard]] virtual QCoro::Task<Result<Done, NetworkFailure>> cancelTag(QString tag) = 0;

    // The settings screen's requests.
    // A test message through the server, which passes it on to the phone.
    [[nodiscard]] virtual QCoro::Task<Result<OKResponse, NetworkFailure>> serverTest() = 0;
    // A test message straight to Pushover, dated now.
    [[nodiscard]] virtual QCoro::Task<Result<std::optional<QString>, NetworkFailure>>
    pushTest() = 0;
    // Hands the Pushover user key and application token to the server, which then sends the
    // phone alerts itself.
    [[nodiscard]] virtual QCoro::Task<Result<OKResponse, NetworkFailure>>
    handOverPushover(QString user, QString token) = 0;
    // Empties the schedule this computer shared with the server.
    [[nodiscard]] virtual QCoro::Task<Result<OKResponse, NetworkFailure>> clearSnapshot() = 0;

    // The real server and Pushover, reached with the address and credentials that `settings` and
    // `secrets` hold when each request is made; requests time out after `timeout` and the loopback
    // pin is looked for at `pinLocations`. `clock`, `settings` and `secrets` must outlive the link.
    [[nodiscard]] static std::unique_ptr<NetworkLink>
    internet(const Clock& clock, const Settings& settings, const SecretStore& secrets,
             std::chrono::milliseconds timeout = Network::requestTimeout,
             QStringList pinLocations = ServerTrust::pinLocations(ResourceFolder::path()));
};

// What a request made now is sent with: the address settings as `settings` holds them and the
// credentials as `secrets` answers for them.
[[nodiscard]] NetworkAccess networkAccess(const Settings& settings, const SecretStore& secrets,
                                          std::chrono::milliseconds timeout,
                                          QStringList pinLocations);
