/*
 * Decides whether the program at a path may take over from this process, and performs the
 * takeover. The decision goes from cheap to costly: file type, then owner and permissions, then a
 * trial run, and the first failure is returned as a phrase. The two functions share no state, so a
 * caller that wants the check must run it before the takeover.
 */
#include "app/shell/update_relaunch.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcUpdates, "hourward.updates")

} // namespace

namespace UpdateRelaunch {

namespace {

// Owned by root or this user, and writable by nobody else.
std::optional<QString> refuseOwnership(const QString& path, const char* what) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("its %1 cannot be read").arg(QLatin1String(what));
    if (status.st_uid != 0 && status.st_uid != ::getuid())
        return QStringLiteral("its %1 belongs to another user").arg(QLatin1String(what));
    // Mode 0755 passes; 0775 is refused, because its group write bit 0020 survives the mask.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("its %1 is writable by others").arg(QLatin1String(what));
    return std::nullopt;
}

} // namespace

std::optional<QString> checkCandidate(const QString& program, std::chrono::milliseconds timeout) {
    const QFileInfo file(program);
    if (!file.isFile() || !file.isExecutable())
        return QStringLiteral("it is not an executable file");
    // Canonical paths make both checks look at the real file and its real folder when `program` is
    // a symbolic link.
    if (auto refused = refuseOwnership(file.canonicalFilePath(), "file"))
        return refused;
    if (auto refused = refuseOwnership(file.canonicalPath(), "folder"))
        return refused;

    QProcess probe;
    // Keeps warnings on standard error out of the text tested below, which has to begin with the
    // name.
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.start(program, {QStringLiteral("--version")});
    // Blocking, without an event loop: the relaunch is the last thing this process does.
    if (!probe.waitForFinished(int(timeout.count()))) {
        probe.kill();
        probe.waitForFinished(1000);
        return QStringLiteral("it did not answer --version in time");
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("it failed to start (status %1)").arg(probe.exitCode());
    if (!probe.readAllStandardOutput().startsWith("Hourward"))
        return QStringLiteral("it did not answer as Hourward");
    return std::nullopt;
}

void execute(const QString& program, const QStringList& arguments) {
    const QByteArray path = QFile::encodeName(program);
    // The path becomes argv[0], so `arguments` must not repeat the program.
    QByteArrayList encoded{path};
    for (const QString& argument : arguments)
        encoded.append(argument.toLocal8Bit());
    // These pointers lead into `encoded`, which must stay alive and unchanged until execv.
    std::vector<char*> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // A successful execv discards buffered stdio output, so it is written out first.
    std::fflush(nullptr);
    ::execv(path.constData(), argv.data());
    qCWarning(lcUpdates, "Hourward could not restart into the updated program: %s",
              std::strerror(errno));
}

} // namespace UpdateRelaunch
