/*
 * Converts between QString and the keyring's UTF-8 bytes around blocking SecretsKeyring calls,
 * counting those made on the application's thread.
 */
#include "app/keyring/secrets.h"

#include "app/keyring/secrets_keyring.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QThread>

#include <atomic>

namespace {

std::atomic<int> s_mainThreadCalls{0};

void noteThread() {
    const QCoreApplication* const application = QCoreApplication::instance();
    // Before the application object exists there is no thread to compare with, so such calls go
    // uncounted.
    if (application && QThread::currentThread() == application->thread())
        ++s_mainThreadCalls;
}

} // namespace

namespace Secrets {

SecretAnswer read(const QString& account) {
    noteThread();
    const SecretsKeyring::Answer answer = SecretsKeyring::read(account.toUtf8());
    if (answer.outcome == SecretsKeyring::Outcome::absent)
        return SecretAnswer::none();
    if (answer.outcome == SecretsKeyring::Outcome::failed)
        return SecretAnswer::unknown();
    // Stateless makes a sequence cut off at the end, such as a lone 0xC3, an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(answer.bytes);
    // Decoding happens on conversion to QString, so the error flag means something only after
    // that.
    if (utf8.hasError())
        return SecretAnswer::unknown();
    return SecretAnswer::of(std::move(text));
}

QString get(const QString& account) {
    return read(account).text;
}

Result<Done, SecretError> set(const QString& account, const QString& value) {
    noteThread();
    if (!SecretsKeyring::write(account.toUtf8(), value.toUtf8()))
        return SecretError::writeFailed;
    return Done{};
}

int mainThreadCalls() {
    return s_mainThreadCalls;
}

QString credential(const QString& typed) {
    // Only the ends are trimmed: " ab c\n" becomes "ab c".
    return typed.trimmed();
}

} // namespace Secrets
