/*
 * Keeps secrets either in the user's keyring or in a hash that lives as long as the store.
 * `KeyringStore` holds nothing itself and passes its work to the shared `SecretCache`.
 * `MemoryStore` supplies only `get` and `set`; the `read` and `save` it inherits are built on
 * those two.
 */
#include "app/model/secret_store.h"

#include "app/keyring/secret_cache.h"
#include "core/credentials.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

// The constructor asks for these items and `waitsForKeyring` watches them; a failed read of an
// item outside the list is not reported there.
const QStringList kAlertCycleItems{QString(KeyringAccount::pushoverToken),
                                   QString(KeyringAccount::pushoverUser),
                                   QString(KeyringAccount::serverToken)};

class KeyringStore final : public SecretStore {
public:
    KeyringStore() {
        for (const QString& account : kAlertCycleItems)
            SecretCache::refresh(account);
    }

    QString get(const QString& account) const override {
        return SecretCache::recall(account).value_or(QString());
    }
    // Only for callers off the main thread; the application saves through `save`.
    Result<Done, SecretError> set(const QString& account, const QString& value) override {
        return SecretCache::writeNow(account, value);
    }
    bool waitsForKeyring() const override {
        return std::any_of(kAlertCycleItems.cbegin(), kAlertCycleItems.cend(),
                           [](const QString& account) { return SecretCache::unreadable(account); });
    }
    // Drops the answer once it is in; a caller that needs the answer itself uses `read`.
    QCoro::Task<> fetch(QString account) override {
        QCoro::Task<SecretAnswer> asking = SecretCache::current(std::move(account));
        co_await asking;
    }
    QCoro::Task<SecretAnswer> read(QString account) override {
        QCoro::Task<SecretAnswer> asking = SecretCache::current(std::move(account));
        co_return co_await asking;
    }
    QCoro::Task<Result<Done, SecretError>> save(QString account, QString value) override {
        QCoro::Task<Result<Done, SecretError>> writing =
            SecretCache::write(std::move(account), std::move(value));
        co_return co_await writing;
    }
};

class MemoryStore final : public SecretStore {
public:
    // An unknown account gives an empty string and adds no entry.
    QString get(const QString& account) const override { return m_items.value(account); }
    Result<Done, SecretError> set(const QString& account, const QString& value) override {
        m_items.insert(account, value);
        return Done{};
    }

private:
    QHash<QString, QString> m_items;
};

} // namespace

QCoro::Task<> SecretStore::fetch(QString) {
    co_return;
}

// An empty value counts as missing: after `set` with "", the answer is `none()`, not an empty
// secret.
QCoro::Task<SecretAnswer> SecretStore::read(QString account) {
    const QString stored = get(account);
    co_return stored.isEmpty() ? SecretAnswer::none() : SecretAnswer::of(stored);
}

// Nothing is awaited, so `set` has already run when the call returns, which keeps saves in order.
QCoro::Task<Result<Done, SecretError>> SecretStore::save(QString account, QString value) {
    co_return set(account, value);
}

std::unique_ptr<SecretStore> SecretStore::keyring() {
    return std::make_unique<KeyringStore>();
}

std::unique_ptr<SecretStore> SecretStore::inMemory() {
    return std::make_unique<MemoryStore>();
}
