#pragma once

#include "app/sources/folder_chooser.h"

class Settings;

// Adding a calendar folder of the user's choosing to the places the local store reads.
namespace CalendarFolderChoice {

// Asks for a folder in the desktop's own chooser and adds it to "calendarRoots". The standard
// places stay read: an empty setting stands for them, so they are written out before the first
// folder of the user's own. False, with nothing stored, when the user cancels or the folder is
// already read. Modal: call on the main thread.
[[nodiscard]] bool addFolder(FolderChooser& chooser, Settings& settings);

} // namespace CalendarFolderChoice
