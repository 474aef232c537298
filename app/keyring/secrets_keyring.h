#pragma once

#include <QByteArray>

// The conversation with the Secret Service behind Secrets, kept apart because libsecret's headers
// declare a type of the same name as the store's error.
namespace SecretsKeyring {

enum class Outcome { found, absent, failed };

struct Answer {
    Outcome outcome = Outcome::failed;
    QByteArray bytes;
};

// The data of the item for `account`: found, absent (the keyring answered and has no such item),
// or failed (no bus or service, the keyring is locked, refused or did not answer in time).
Answer read(const QByteArray& account);

// Updates the item for `account` in place, or adds one to the default collection; false when the
// service is absent or refuses.
bool write(const QByteArray& account, const QByteArray& bytes);

} // namespace SecretsKeyring
