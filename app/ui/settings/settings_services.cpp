#include "app/ui/settings/settings_services.h"

#include "app/sources/folder_chooser_dialog.h"

#include <QDesktopServices>

std::unique_ptr<SecretStore> SettingsServices::keyringSecrets() {
    return SecretStore::keyring();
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
