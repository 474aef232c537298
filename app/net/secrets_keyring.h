#pragma once

#include <QByteArray>

#include <optional>

// The conversation with the Secret Service behind Secrets, kept apart because libsecret's headers
// declare a type of the same name as the store's error.
namespace SecretsKeyring {

// The data of the item for `account`; absent when there is no such item, no service, or the
// keyring is locked.
std::optional<QByteArray> read(const QByteArray& account);

// Updates the item for `account` in place, or adds one to the default collection; false when the
// service is absent or refuses.
bool write(const QByteArray& account, const QByteArray& bytes);

} // namespace SecretsKeyring
