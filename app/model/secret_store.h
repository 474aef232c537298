#pragma once

#include "app/keyring/secrets.h"
#include "core/result.h"

#include <QCoroTask>
#include <QString>

#include <memory>

// The secret items the model reads and writes (the Pushover token, the manual-meeting list).
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The last good value: "" when missing or never read. A failed read leaves it as it was.
    [[nodiscard]] virtual QString get(const QString& account) const = 0;
    [[nodiscard]] virtual Result<Done, SecretError> set(const QString& account,
                                                        const QString& value) = 0;
    // Whether the latest read of a credential the alert cycle uses failed: phone alerts and saves
    // wait for the keyring to be opened. A store in memory never waits.
    [[nodiscard]] virtual bool waitsForKeyring() const { return false; }
    // Asks the store for `account` afresh without holding up the caller's thread; `get` answers
    // from what it said. A store in memory has nothing to ask.
    virtual QCoro::Task<> fetch(QString account);
    // A fresh answer without holding up the caller's thread.
    virtual QCoro::Task<SecretAnswer> read(QString account);
    // `set` without holding up the caller's thread; saves finish in the order they were made.
    virtual QCoro::Task<Result<Done, SecretError>> save(QString account, QString value);

    // The user's keyring. The items the alert cycle reads every second (the Pushover token and
    // user, the server token) are read in the background from the start and kept in memory: until
    // the keyring first answers, `get` reads them as "", and it never waits for the keyring. Other
    // items are read when first asked for. Nothing here calls the keyring on the caller's thread.
    [[nodiscard]] static std::unique_ptr<SecretStore> keyring();
    // Items kept in memory only, starting empty: for pictures of the screens, which must neither
    // show the user's credentials nor wait for a keyring prompt.
    [[nodiscard]] static std::unique_ptr<SecretStore> inMemory();
};
