#include "app/model/secret_store.h"

namespace {

class KeyringStore final : public SecretStore {
public:
    QString get(const QString& account) const override { return Secrets::get(account); }
    Result<Done, SecretError> set(const QString& account, const QString& value) override {
        return Secrets::set(account, value);
    }
};

} // namespace

std::unique_ptr<SecretStore> SecretStore::keyring() {
    return std::make_unique<KeyringStore>();
}
