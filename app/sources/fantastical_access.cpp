/*
 * Keeps the folder grant in the settings as the UTF-8 bytes of an absolute path. chooseFolder
 * stores it once the chosen folder is seen to hold the database file, grantedFolder turns it back
 * into a path and tests the folder again on each call, and isSetUp asks only whether a grant is
 * stored or the default folder exists.
 */
#include "app/sources/fantastical_access.h"

#include "app/platform/settings.h"
#include "app/sources/source_texts.h"

#include <QDir>
#include <QFileInfo>

namespace FantasticalAccess {

QString defaultDirectory(const Settings& settings) {
    return QDir(QDir::homePath())
        .filePath(QStringLiteral("Library/Group Containers/%1/Database")
                      .arg(settings.fantasticalContainer()));
}

bool chooseFolder(FolderChooser& chooser, Settings& settings) {
    const std::optional<QString> chosen = chooser.chooseFolder({
        .title = SourceTexts::chooseFolderTitle,
        .message = SourceTexts::chooseFolderMessage,
        .confirmText = SourceTexts::chooseFolderConfirm,
        .startDirectory = defaultDirectory(settings),
    });
    if (!chosen || chosen->isEmpty())
        return false;
    const QFileInfo folder(*chosen);
    // Tests for the name only and opens nothing, so an unreadable or foreign file shows up first
    // when the reader runs.
    if (!QFileInfo::exists(QDir(folder.absoluteFilePath()).filePath(databaseFileName)))
        return false;
    // On this platform the grant is the folder's absolute path itself: nothing more is needed to
    // read it again later.
    settings.setFantasticalFolderBookmark(folder.absoluteFilePath().toUtf8());
    return true;
}

std::optional<QString> grantedFolder(const Settings& settings) {
    const std::optional<QByteArray> bookmark = settings.fantasticalFolderBookmark();
    if (!bookmark)
        return std::nullopt;
    const QString path = QString::fromUtf8(*bookmark);
    const QFileInfo folder(path);
    // A relative path would be resolved against the process's working directory, so it counts as
    // no grant.
    if (path.isEmpty() || !folder.isAbsolute() || !folder.isDir())
        return std::nullopt;
    return QDir::cleanPath(path);
}

bool isSetUp(const Settings& settings) {
    return settings.fantasticalFolderBookmark().has_value() ||
           QFileInfo(defaultDirectory(settings)).isDir();
}

} // namespace FantasticalAccess
