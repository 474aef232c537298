#pragma once

#include "app/model/app_model.h"
#include "app/sources/folder_chooser.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

// The dashboard's two ways out to the desktop: opening a meeting link in its default handler and
// asking for Fantastical's folder. Both go through replaceable seams so tests answer in the
// desktop's place.
class DesktopActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Asks the desktop to open a link; true when the desktop reports that it did.
    using UrlOpener = std::function<bool(const QUrl&)>;

    static DesktopActions* create(QQmlEngine*, QJSEngine*) { return new DesktopActions; }

    // Replaces the desktop's link handler; an empty opener restores it.
    static void setUrlOpener(UrlOpener opener);
    // Replaces the folder dialog; null restores it. The chooser must outlive its use.
    static void setFolderChooser(FolderChooser* chooser);

    // Opens the meeting's link when it is safe. The meeting is acknowledged only when the desktop
    // opened the link and the meeting starts within ten minutes of the model's now (or has begun).
    Q_INVOKABLE void join(AppModel* model, const QString& id, const QString& link, double start);
    // Asks for Fantastical's folder: a grant refreshes, a cancel or refusal explains itself
    // through the model's notice.
    Q_INVOKABLE void connectFantasticalFolder(AppModel* model);
    // Ends Hourward, as the tray menu's "Quit Hourward" does.
    Q_INVOKABLE void quit();
    // Asks for a calendar folder to read besides the standard places.
    Q_INVOKABLE void addCalendarFolder(AppModel* model);

    static const QString folderNotChosen;
};
