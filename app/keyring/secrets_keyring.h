#pragma once

#include <QByteArray>

// The conversation with the Secret Service behind Secrets, kept apart because libsecret's headers
// declare a type of the same name as the store's error.
namespace SecretsKeyring {

enum class Outcome { found, absent, failed };

struct Answer {
    Outcome outcome = Outcome::failed;
    QByteArray bytes;
    // Whether the keyring said one of its collections is locked (then nothing was searched).
    bool locked = false;
};

// The data of the item for `account`: found, absent (the keyring answered, none of its
// collections is locked, and it has no such item), or failed (no bus or service, a collection is
// locked, the keyring refused or did not answer in time). Never prompts.
Answer read(const QByteArray& account);

// Updates the item for `account` in place, or adds one to the default collection, unlocking the
// keyring first (which may prompt); false when the service is absent, stays locked or refuses.
bool write(const QByteArray& account, const QByteArray& bytes);

// How many times the keyring was found unlocked after it had been found locked: a save it refused
// is worth trying again then.
quint64 openings();

} // namespace SecretsKeyring
