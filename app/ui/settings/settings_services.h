#pragma once

#include "app/model/network_link.h"
#include "app/model/secret_store.h"
#include "app/platform/settings.h"
#include "app/sources/folder_chooser.h"

#include <QUrl>

#include <functional>
#include <memory>

class AppModel;

// What the settings screen reaches besides the model. The settings it edits, the keyring its save
// step writes and the link its requests go through are the application's own, so a change is seen
// at once by the alert cycle; they outlive the screen. The folder chooser for Fantastical's cache
// and the browser for the token page are the screen's. Tests hand in a keyring that
// notes or refuses writes and a chooser that answers for the user.
struct SettingsServices {
    Settings* settings = nullptr;
    SecretStore* secrets = nullptr;
    // Absent in a preview model: the screen's requests then fail.
    NetworkLink* network = nullptr;
    std::unique_ptr<FolderChooser> folderChooser;
    std::function<void(const QUrl&)> openURL;

    // The application's services as `model` holds them, the desktop's folder dialog and default
    // browser.
    [[nodiscard]] static SettingsServices of(AppModel& model);
};
