#include "app/platform/app_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr QFile::Permissions kOwnerOnlyFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

} // namespace

namespace AppFolder {

QString path() {
    // Built from the generic data folder rather than AppDataLocation, which depends on the
    // application name each program sets (or forgets to set) on its QCoreApplication.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = QDir::cleanPath(base + QStringLiteral("/Hourward"));
    const QFileInfo info(folder);
    if (!info.exists()) {
        QDir().mkpath(base);
        QDir().mkdir(folder, kOwnerOnlyFolder);
    } else if (info.isDir() && !info.isSymLink() && (info.permissions() & kOthers)) {
        // Made by an older version, by hand or by a tool with a wider umask: what it holds is
        // the user's alone.
        QFile::setPermissions(folder, kOwnerOnlyFolder);
    }
    return folder;
}

QString ledgerPath() {
    return path() + QStringLiteral("/acknowledgments.json");
}

Result<Done, WriteError> writeAtomically(const QString& file, const QByteArray& bytes) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return WriteError::failed;
    // QSaveFile gives a new file the default mode (or copies a wider one from the file it
    // replaces): narrow it before any byte reaches the disk.
    if (!out.setPermissions(kOwnerOnlyFile) || out.write(bytes) != bytes.size() || !out.commit())
        return WriteError::failed;
    // Checked on the final name too, so a write never reports success for a file others can read.
    if (!QFile::setPermissions(file, kOwnerOnlyFile))
        return WriteError::failed;
    return Done{};
}

} // namespace AppFolder
