/*
 * Turns a folder picked in a dialog into one more calendar root, writing the setting only once the
 * pick proves to be an existing directory not yet listed.
 */
#include "app/sources/calendar_folder_choice.h"

#include "app/platform/settings.h"
#include "app/sources/calendar_discovery.h"

#include <QDir>
#include <QFileInfo>

namespace CalendarFolderChoice {

bool addFolder(FolderChooser& chooser, Settings& settings) {
    const std::optional<QString> chosen = chooser.chooseFolder({
        .title = QStringLiteral("Add Calendar Folder"),
        .message = {},
        .confirmText = QStringLiteral("Add"),
        .startDirectory = QDir::homePath(),
        .desktopDialog = true,
    });
    if (!chosen || chosen->isEmpty() || !QFileInfo(*chosen).isDir())
        return false;
    // An absolute path without ".." or a trailing slash, so the comparison below is between like
    // spellings; symbolic links stay unresolved.
    const QString folder = QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath());
    QStringList roots = settings.calendarRoots();
    if (roots.isEmpty())
        roots = CalendarDiscovery::defaultRoots();
    for (const QString& root : std::as_const(roots)) {
        // Entries are stored shortened, as the append below does, hence expanded before comparing.
        if (CalendarDiscovery::expandedRoot(root) == folder)
            return false;
    }
    roots.append(CalendarDiscovery::shortRoot(folder));
    settings.setCalendarRoots(roots);
    return true;
}

} // namespace CalendarFolderChoice
