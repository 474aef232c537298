#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// The folder of files shipped beside the application (the helper program, the pinned server
// certificate): `../lib/hourward` from the executable's folder. The build tree mirrors the install
// tree, so programs in build/bin and tests in build/tests find build/lib/hourward the same way.
namespace ResourceFolder {

inline QString path() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../lib/hourward"));
}

} // namespace ResourceFolder
