#pragma once

#include <QString>

#include <optional>

// The server's endpoints, as paths relative to its base address. "state" is the one GET; every
// other endpoint takes a POST with a JSON body.
enum class ServerEndpoint { state, snapshot, ack, test, pushover };

namespace ServerEndpoints {

[[nodiscard]] QString path(ServerEndpoint endpoint);
// The endpoint a path names exactly, if any.
[[nodiscard]] std::optional<ServerEndpoint> fromPath(const QString& path);
// Whether the endpoint is asked with a body (POST) rather than without (GET).
[[nodiscard]] bool takesBody(ServerEndpoint endpoint);

} // namespace ServerEndpoints
