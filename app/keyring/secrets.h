#pragma once

#include "core/result.h"

#include <QString>

enum class SecretError { writeFailed };

// What the keyring said about one item. "Could not be read" (locked, no service, no answer in
// time, refused, not UTF-8) is not "no such item": callers keep what they knew and ask again.
struct SecretAnswer {
    enum class Kind { value, absent, unreadable };
    Kind kind = Kind::unreadable;
    // The item's text when `kind` is value, else "".
    QString text;

    [[nodiscard]] bool readable() const { return kind != Kind::unreadable; }
    [[nodiscard]] static SecretAnswer of(QString stored) {
        return {Kind::value, std::move(stored)};
    }
    [[nodiscard]] static SecretAnswer none() { return {Kind::absent, {}}; }
    [[nodiscard]] static SecretAnswer unknown() { return {Kind::unreadable, {}}; }
    friend bool operator==(const SecretAnswer&, const SecretAnswer&) = default;
};

// Credentials and the manual-meeting list in the user's Secret Service keyring (GNOME Keyring,
// KWallet, KeePassXC), one item per account name under the service "dev.hourward.Hourward".
// Calls are synchronous and bounded: an absent or stuck keyring answers within seconds.
namespace Secrets {

[[nodiscard]] SecretAnswer read(const QString& account);

// The stored text, "" when there is none or it could not be read: for one-shot command-line use,
// where nothing is written back.
[[nodiscard]] QString get(const QString& account);

// Stores `value` for `account`, replacing an existing item in place; "" clears the value (an item
// with empty data remains).
[[nodiscard]] Result<Done, SecretError> set(const QString& account, const QString& value);

// How many reads and writes ran on the application's main thread, where a keyring that prompts or
// hangs would stop the alerts; the application never makes one (its tests check).
[[nodiscard]] int mainThreadCalls();

// A credential as it is stored and sent: pasted keys often carry spaces or a line break.
[[nodiscard]] QString credential(const QString& typed);

} // namespace Secrets
