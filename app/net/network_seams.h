#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What the network clients read from outside on every call, with the overrides of
// network_testing.h applied.
namespace NetworkSeams {

[[nodiscard]] std::chrono::milliseconds timeout();
// The credential stored for `account` ("" when there is none).
[[nodiscard]] QString secret(const QString& account);
// Where to look for the pinned certificate instead of the standard places, when a test said so.
[[nodiscard]] std::optional<QStringList> pinLocations();

} // namespace NetworkSeams
