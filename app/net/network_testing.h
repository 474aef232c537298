#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// Seams for tests of the network clients and of their callers. Each override lasts as long as
// its guard object; the application never creates one. Main thread only.
namespace Network::Testing {

// Requests time out after `timeout` instead of 15 seconds.
class ScopedTimeout {
public:
    explicit ScopedTimeout(std::chrono::milliseconds timeout);
    ~ScopedTimeout();
    ScopedTimeout(const ScopedTimeout&) = delete;
    ScopedTimeout& operator=(const ScopedTimeout&) = delete;

private:
    std::optional<std::chrono::milliseconds> m_previous;
};

// Credentials come from `secrets` (account name -> value) instead of the keyring.
class ScopedSecrets {
public:
    explicit ScopedSecrets(std::function<QString(const QString& account)> secrets);
    ~ScopedSecrets();
    ScopedSecrets(const ScopedSecrets&) = delete;
    ScopedSecrets& operator=(const ScopedSecrets&) = delete;

private:
    std::function<QString(const QString&)> m_previous;
};

// The pinned certificate is looked for at `locations` instead of the standard places.
class ScopedPinLocations {
public:
    explicit ScopedPinLocations(QStringList locations);
    ~ScopedPinLocations();
    ScopedPinLocations(const ScopedPinLocations&) = delete;
    ScopedPinLocations& operator=(const ScopedPinLocations&) = delete;

private:
    std::optional<QStringList> m_previous;
};

} // namespace Network::Testing
