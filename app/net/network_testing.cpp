/*
 * Supplies the timeout, credentials and pin locations, letting guard objects replace each of them
 * for a while. The overrides are globals that the seam functions consult on every call. Each guard
 * saves the value it found and puts it back when destroyed, so nested guards must end in reverse
 * order.
 */
#include "app/net/network_testing.h"

#include "app/net/network.h"
#include "app/net/network_seams.h"
#include "app/net/secret_cache.h"
#include "app/net/secrets.h"

namespace {

std::optional<std::chrono::milliseconds> g_timeout;
std::function<QString(const QString&)> g_secrets;
std::optional<QStringList> g_pinLocations;

} // namespace

namespace NetworkSeams {

std::chrono::milliseconds timeout() {
    return g_timeout.value_or(Network::requestTimeout);
}

QString secret(const QString& account) {
    // An override answers for every account, even with an empty string, so neither the cache nor
    // the keyring is asked.
    if (g_secrets)
        return g_secrets(account);
    // What the keyring already said, when it was asked in the background: the request then
    // never waits for it.
    if (const std::optional<QString> known = SecretCache::recall(account))
        return *known;
    return Secrets::get(account);
}

std::optional<QStringList> pinLocations() {
    // An override with an empty list stays distinct from no override.
    return g_pinLocations;
}

} // namespace NetworkSeams

namespace Network::Testing {

ScopedTimeout::ScopedTimeout(std::chrono::milliseconds timeout) : m_previous(g_timeout) {
    g_timeout = timeout;
}

ScopedTimeout::~ScopedTimeout() {
    g_timeout = m_previous;
}

ScopedSecrets::ScopedSecrets(std::function<QString(const QString&)> secrets)
    : m_previous(std::move(g_secrets)) {
    // `m_previous` has already taken the old function, so nothing is lost here.
    g_secrets = std::move(secrets);
}

ScopedSecrets::~ScopedSecrets() {
    g_secrets = std::move(m_previous);
}

ScopedPinLocations::ScopedPinLocations(QStringList locations) : m_previous(g_pinLocations) {
    g_pinLocations = std::move(locations);
}

ScopedPinLocations::~ScopedPinLocations() {
    g_pinLocations = m_previous;
}

} // namespace Network::Testing
