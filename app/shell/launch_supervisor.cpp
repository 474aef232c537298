#include "app/shell/launch_supervisor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <chrono>
#include <optional>

namespace LaunchSupervisor {

namespace {

// systemctl waits up to 25 seconds for the service manager itself; this only stops a tool that
// hangs beyond that from holding the start-up forever.
constexpr std::chrono::milliseconds toolTimeLimit{30'000};

// systemd reports the unit's main process as "MainPID=N"; N is 0 while the unit's process does
// not run, which never equals a live process's id.
std::optional<qint64> mainPID(const QString& shown) {
    static const QRegularExpression line(QStringLiteral("(?m)^\\s*MainPID=(\\d+)\\s*$"));
    const QRegularExpressionMatch match = line.match(shown);
    if (!match.hasMatch())
        return std::nullopt;
    bool parsed = false;
    const qint32 pid = match.captured(1).toInt(&parsed);
    return parsed ? std::optional<qint64>(pid) : std::nullopt;
}

// The manager says outright that it has no usable unit (not found, masked, a bad unit file).
// Output that says nothing about the load state counts as loaded, as a successful query does.
bool reportedNotLoaded(const QString& shown) {
    static const QRegularExpression line(QStringLiteral("(?m)^\\s*LoadState=(\\S*)\\s*$"));
    const QRegularExpressionMatch match = line.match(shown);
    return match.hasMatch() && match.captured(1) != u"loaded";
}

// `systemctl enable` records a unit as a link in the "<target>.wants" folders of the unit folder
// it writes: the user's own, or the administrator's for every user (`--global`).
bool enabledIn(const QString& unitFolder, const QString& unit) {
    const QDir folder(unitFolder);
    const QStringList wants =
        folder.entryList({QStringLiteral("*.wants")}, QDir::Dirs | QDir::NoDotAndDotDot);
    return std::any_of(wants.cbegin(), wants.cend(), [&](const QString& target) {
        const QFileInfo entry(folder.filePath(target + QLatin1Char('/') + unit));
        return entry.isSymLink() || entry.exists();
    });
}

QString userUnitFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/systemd/user");
}

} // namespace

QString unitName() {
    return agentLabel + QStringLiteral(".service");
}

QString unitPath() {
    return userUnitFolder() + QLatin1Char('/') + unitName();
}

bool agentInstalled() {
    return QFileInfo::exists(unitPath()) || enabledIn(userUnitFolder(), unitName()) ||
           enabledIn(QStringLiteral("/etc/systemd/user"), unitName());
}

ToolResult run(const QStringList& arguments) {
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (systemctl.isEmpty())
        return {};
    QProcess process;
    process.setProgram(systemctl);
    process.setArguments(QStringList{QStringLiteral("--user")} + arguments);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return {};
    if (!process.waitForFinished(static_cast<int>(toolTimeLimit.count()))) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString output = utf8.decode(process.readAllStandardOutput());
    if (utf8.hasError())
        output.clear();
    return {process.exitCode(), output};
}

bool redirectToRegisteredAgent(const QStringList& arguments) {
    if (arguments.contains(QStringLiteral("--preview")))
        return false;
    if (!agentInstalled())
        return false;
    const ToolResult shown = run({QStringLiteral("show"), QStringLiteral("--property=LoadState"),
                                  QStringLiteral("--property=MainPID"), unitName()});
    if (shown.status != 0 || reportedNotLoaded(shown.output))
        return false;
    if (mainPID(shown.output) == QCoreApplication::applicationPid())
        return false;
    return run({QStringLiteral("start"), unitName()}).status == 0;
}

} // namespace LaunchSupervisor
