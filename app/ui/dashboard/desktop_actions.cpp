/*
 * Opens meeting links and asks for the calendar folder, then reports the outcome to the model. Two
 * process-wide slots hold optional replacements for the desktop's link handler and the folder
 * dialog; each action looks in its slot when it runs.
 */
#include "app/ui/dashboard/desktop_actions.h"

#include "app/ui/dashboard/agenda_rules.h"
#include "app/ui/folder_chooser_dialog.h"

#include <QDesktopServices>

namespace {

DesktopActions::UrlOpener& opener() {
    static DesktopActions::UrlOpener current;
    return current;
}

// Returned by reference so the setter can assign it; the pointer is borrowed and not deleted here.
FolderChooser*& chooserOverride() {
    static FolderChooser* current = nullptr;
    return current;
}

} // namespace

const QString DesktopActions::folderNotChosen =
    QStringLiteral("Choose Fantastical’s Database folder to connect its calendars.");

void DesktopActions::setUrlOpener(UrlOpener replacement) {
    opener() = std::move(replacement);
}

void DesktopActions::setFolderChooser(FolderChooser* chooser) {
    chooserOverride() = chooser;
}

void DesktopActions::join(AppModel* model, const QString& id, const QString& link, double start) {
    const std::optional<QUrl> url = Meeting::safeJoinURL(link);
    if (!model || !url)
        return;
    // A failed opening leaves the meeting unacknowledged, so its alert is not given up for a link
    // that did not open.
    const bool opened = opener() ? opener()(*url) : QDesktopServices::openUrl(*url);
    if (opened && AgendaRules::joinAcknowledges(start, model->currentTime()))
        model->requestAcknowledge(id);
}

void DesktopActions::connectFantasticalFolder(AppModel* model) {
    if (!model)
        return;
    FolderChooserDialog dialog;
    FolderChooser& chooser = chooserOverride() ? *chooserOverride() : dialog;
    if (model->chooseFantasticalFolder(chooser))
        model->requestRefresh();
    else
        model->setNotice(folderNotChosen);
}
