#include "app/ui/settings/settings_services.h"

#include "app/net/secret_cache.h"
#include "app/net/secrets.h"
#include "app/sources/folder_chooser_dialog.h"

#include <QDesktopServices>

namespace {

// The screen shows what the keyring holds when it opens, even when another program (such as
// "hourward --set-secret") changed it since the application's copy in memory was read; what it
// saves goes through that copy, so the alert cycle uses the new values at once.
class ScreenSecrets final : public SecretStore {
public:
    QString get(const QString& account) const override { return Secrets::get(account); }
    Result<Done, SecretError> set(const QString& account, const QString& value) override {
        return SecretCache::writeNow(account, value);
    }
};

} // namespace

std::unique_ptr<SecretStore> SettingsServices::keyringSecrets() {
    return std::make_unique<ScreenSecrets>();
}

SettingsServices SettingsServices::system() {
    SettingsServices services;
    services.settings = std::make_unique<Settings>();
    services.secrets = keyringSecrets();
    // The application's copy in memory, which the save step updates: a request never waits for
    // the keyring on the screen's thread.
    services.networkSecrets = SecretStore::keyring();
    services.folderChooser = std::make_unique<FolderChooserDialog>();
    services.clock = std::make_unique<SystemClock>();
    services.openURL = [](const QUrl& url) {
        QDesktopServices::openUrl(url);
    };
    return services;
}
