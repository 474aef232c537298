#pragma once

#include "app/model/secret_store.h"
#include "app/platform/settings.h"
#include "app/sources/folder_chooser.h"
#include "core/clock.h"

#include <QUrl>

#include <functional>
#include <memory>

// What the settings screen reaches besides the model: the settings it edits, the keyring its save
// step writes, the folder chooser for Fantastical's cache, the clock of the test message and the
// browser for the token page. Tests hand in a private keyring and a chooser that answers for the
// user.
struct SettingsServices {
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<FolderChooser> folderChooser;
    std::unique_ptr<Clock> clock;
    std::function<void(const QUrl&)> openURL;

    // The keyring as the screen reads and writes it: read afresh, written through the
    // application's copy in memory.
    [[nodiscard]] static std::unique_ptr<SecretStore> keyringSecrets();
    // The user's settings and keyring, the desktop's folder dialog and default browser.
    [[nodiscard]] static SettingsServices system();
};
