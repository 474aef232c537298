/*
 * Translates between endpoints and their path texts through one table searched in both directions,
 * so the two cannot disagree.
 */
#include "net/api/server_endpoint.h"

#include <array>
#include <utility>

namespace {

// A new endpoint needs an entry here and a larger size; without the entry `path` gives an empty
// string and `fromPath` never finds it.
constexpr std::array<std::pair<ServerEndpoint, const char*>, 5> paths{{
    {ServerEndpoint::state, "state"},
    {ServerEndpoint::snapshot, "snapshot"},
    {ServerEndpoint::ack, "ack"},
    {ServerEndpoint::test, "test"},
    {ServerEndpoint::pushover, "pushover"},
}};

} // namespace

namespace ServerEndpoints {

QString path(ServerEndpoint endpoint) {
    for (const auto& [candidate, text] : paths) {
        if (candidate == endpoint)
            return QString::fromLatin1(text);
    }
    return QString();
}

std::optional<ServerEndpoint> fromPath(const QString& path) {
    for (const auto& [endpoint, text] : paths) {
        // The match is exact, so "State" and "state/" name nothing.
        if (path == QLatin1String(text))
            return endpoint;
    }
    return std::nullopt;
}

bool takesBody(ServerEndpoint endpoint) {
    return endpoint != ServerEndpoint::state;
}

} // namespace ServerEndpoints
