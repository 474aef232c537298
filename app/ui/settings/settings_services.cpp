/*
 * Fills the settings screen's services from the application model: settings, secrets and network
 * are borrowed pointers, while every call makes a new folder dialog that the result owns.
 */
#include "app/ui/settings/settings_services.h"

#include "app/model/app_model.h"
#include "app/ui/folder_chooser_dialog.h"

#include <QDesktopServices>

SettingsServices SettingsServices::of(AppModel& model) {
    SettingsServices services;
    services.settings = &model.settings();
    services.secrets = model.secrets();
    services.network = model.network();
    services.folderChooser = std::make_unique<FolderChooserDialog>();
    services.openURL = [](const QUrl& url) {
        QDesktopServices::openUrl(url);
    };
    return services;
}
