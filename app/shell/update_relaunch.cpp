#include "app/shell/update_relaunch.h"

#include <QByteArrayList>
#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace UpdateRelaunch {

void execute(const QString& program, const QStringList& arguments) {
    const QByteArray path = QFile::encodeName(program);
    QByteArrayList encoded{path};
    for (const QString& argument : arguments)
        encoded.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::fflush(nullptr);
    ::execv(path.constData(), argv.data());
    qWarning("Hourward could not restart into the updated program: %s", std::strerror(errno));
}

} // namespace UpdateRelaunch
