#pragma once

#include "app/model/secret_store.h"
#include "app/net/network_access.h"
#include "app/net/server_trust.h"
#include "app/platform/settings.h"
#include "app/sources/folder_chooser.h"
#include "core/clock.h"

#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

// What the settings screen reaches besides the model: the settings it edits, the keyring its save
// step writes, the credentials its requests carry, the folder chooser for Fantastical's cache, the
// clock of the test message and the browser for the token page. Tests hand in a private keyring, a
// chooser that answers for the user and their own pin.
struct SettingsServices {
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SecretStore> secrets;
    // Where the screen's requests to the server and to Pushover take their credentials from.
    std::unique_ptr<SecretStore> networkSecrets;
    std::unique_ptr<FolderChooser> folderChooser;
    std::unique_ptr<Clock> clock;
    std::function<void(const QUrl&)> openURL;
    // How long the screen's requests may take and where their loopback pin is looked for.
    std::chrono::milliseconds networkTimeout{Network::requestTimeout};
    QStringList pinLocations = ServerTrust::pinLocations();

    // The keyring as the screen reads and writes it: through the application's copy in memory,
    // on the keyring's own threads. The save step writes only changed fields, so a value another
    // program stored since is not put back.
    [[nodiscard]] static std::unique_ptr<SecretStore> keyringSecrets();
    // The user's settings and keyring, the desktop's folder dialog and default browser.
    [[nodiscard]] static SettingsServices system();
};
