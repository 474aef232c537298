#pragma once

#include "core/result.h"

#include <QString>

enum class SecretError { writeFailed };

// Credentials and the manual-meeting list in the user's Secret Service keyring (GNOME Keyring,
// KWallet, KeePassXC), one item per account name under the service "dev.hourward.Hourward".
// Calls are synchronous and bounded: an absent or stuck keyring answers within seconds.
namespace Secrets {

// The stored text; "" when there is no item, the keyring is absent or locked, or the data is not
// UTF-8. Never fails.
QString get(const QString& account);

// Stores `value` for `account`, replacing an existing item in place; "" clears the value (an item
// with empty data remains).
[[nodiscard]] Result<Done, SecretError> set(const QString& account, const QString& value);

} // namespace Secrets
