#pragma once

#include "app/net/secrets.h"
#include "core/result.h"

#include <QString>

#include <memory>

// The secret items the model reads and writes (the Pushover token, the manual-meeting list).
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // "" when missing or unreadable.
    [[nodiscard]] virtual QString get(const QString& account) const = 0;
    [[nodiscard]] virtual Result<Done, SecretError> set(const QString& account,
                                                        const QString& value) = 0;

    // The user's keyring.
    [[nodiscard]] static std::unique_ptr<SecretStore> keyring();
};
