#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace Network {
inline constexpr std::chrono::seconds requestTimeout{15};
} // namespace Network

// What a request takes from its caller, read by the caller when it makes the request: this layer
// reads no settings and no keyring of its own, so the caller's settings and secret store are the
// ones that count.
struct NetworkAccess {
    // The "serverURL" setting.
    QString serverURL;
    // The credential "server-token".
    QString serverToken;
    // The Pushover API host (a setting only so tests can reach a local server).
    QString pushoverAPIHost;
    // The credentials "pushover-user" and "pushover-token".
    QString pushoverUser;
    QString pushoverToken;
    // How long one request may take before it fails as timed out.
    std::chrono::milliseconds timeout{Network::requestTimeout};
    // Where the loopback pin is looked for, first match wins (see ServerTrust).
    QStringList pinLocations;
};
