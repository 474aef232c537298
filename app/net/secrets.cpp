/*
 * Converts between Qt strings and the keyring's UTF-8 bytes, reducing every read failure to "".
 */
#include "app/net/secrets.h"

#include "app/net/secrets_keyring.h"

#include <QStringDecoder>

namespace Secrets {

QString get(const QString& account) {
    const std::optional<QByteArray> bytes = SecretsKeyring::read(account.toUtf8());
    if (!bytes)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString runs the lazy conversion, so `hasError` is meaningful only
    // afterwards. Being stateless, the decoder counts a cut-off final sequence as an error.
    QString text = utf8.decode(*bytes);
    if (utf8.hasError())
        return {};
    return text;
}

Result<Done, SecretError> set(const QString& account, const QString& value) {
    if (!SecretsKeyring::write(account.toUtf8(), value.toUtf8()))
        return SecretError::writeFailed;
    return Done{};
}

} // namespace Secrets
