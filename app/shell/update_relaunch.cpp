/*
 * Turns Qt strings into the null-terminated argument array that execv expects and replaces the
 * process image.
 */
#include "app/shell/update_relaunch.h"

#include <QByteArrayList>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcUpdates, "hourward.updates")

} // namespace

namespace UpdateRelaunch {

void execute(const QString& program, const QStringList& arguments) {
    const QByteArray path = QFile::encodeName(program);
    QByteArrayList encoded{path};
    for (const QString& argument : arguments)
        encoded.append(argument.toLocal8Bit());
    // These pointers lead into the buffers of encoded, which must stay unchanged until execv. Two
    // arguments fill four slots: path, both arguments and the closing null.
    std::vector<char*> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Buffered stdio output would be lost with the old process image.
    std::fflush(nullptr);
    ::execv(path.constData(), argv.data());
    qCWarning(lcUpdates, "Hourward could not restart into the updated program: %s",
              std::strerror(errno));
}

} // namespace UpdateRelaunch
