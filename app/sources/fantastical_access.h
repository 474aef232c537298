#pragma once

#include "app/sources/folder_chooser.h"

#include <QString>

#include <optional>

class Settings;

// The user's lasting grant of Fantastical's cache folder: where the chooser starts, storing the
// chosen folder, and finding it again for a read.
namespace FantasticalAccess {

// The name of the cache database inside the granted folder.
inline constexpr auto databaseFileName = "Fantastical-8.fcdata";

// Fantastical's own database folder in the home folder: where the chooser opens first. Reads
// without a grant leave finding this place to the reader program.
[[nodiscard]] QString defaultDirectory(const Settings& settings);

// Asks for the folder and stores the grant under "fantasticalFolderBookmark", replacing any
// earlier one. False, with nothing stored, when the user cancels or the folder holds no
// "Fantastical-8.fcdata". Modal: call on the main thread.
[[nodiscard]] bool chooseFolder(FolderChooser& chooser, Settings& settings);

// The granted folder, when there is a grant and its folder still exists; a grant that no longer
// resolves counts as none.
[[nodiscard]] std::optional<QString> grantedFolder(const Settings& settings);

// Whether Fantastical was ever connected here (a grant was stored, even one that no longer
// resolves) or has its folder at the default place. Neither holds where Fantastical has never
// been, which is most desktops: its failures then say nothing the user could act on.
[[nodiscard]] bool isSetUp(const Settings& settings);

} // namespace FantasticalAccess
