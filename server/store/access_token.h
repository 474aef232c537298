#pragma once

#include <QByteArray>
#include <QString>

// The bearer tokens computers use. A token is 32 random bytes from the system's generator, in
// URL-safe base64 without padding (43 characters); the server keeps only its SHA-256, so a copy of
// the database lets nobody in. A long random token needs no slow hash: nothing can be guessed.
namespace AccessToken {

[[nodiscard]] QString generate();
[[nodiscard]] QByteArray hash(const QString& token);
// Compares in time that depends only on the lengths, never on where the bytes differ.
[[nodiscard]] bool equalInConstantTime(const QByteArray& a, const QByteArray& b);

} // namespace AccessToken
