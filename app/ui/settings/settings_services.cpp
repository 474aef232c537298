#include "app/ui/settings/settings_services.h"

#include "app/sources/folder_chooser_dialog.h"

#include <QDesktopServices>

SettingsServices SettingsServices::system() {
    SettingsServices services;
    services.settings = std::make_unique<Settings>();
    services.secrets = SecretStore::keyring();
    services.folderChooser = std::make_unique<FolderChooserDialog>();
    services.clock = std::make_unique<SystemClock>();
    services.openURL = [](const QUrl& url) {
        QDesktopServices::openUrl(url);
    };
    return services;
}
