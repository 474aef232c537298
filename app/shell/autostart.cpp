/*
 * Keeps the login entry as a single file whose path entryPath() works out anew for each call, so
 * add() and remove() agree on it without stored state. The text is built by entry(), with the
 * program's path passed through two layers of escaping in execValue() before it lands in the Exec
 * line.
 */
#include "app/shell/autostart.h"

#include "app/platform/app_folder.h"
#include "app/shell/launch_supervisor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace Autostart {

namespace {

// An Exec value naming one program, as the desktop entry format wants it: "%" doubled (field
// codes), the path quoted when it holds a character the launcher's argument splitting treats
// specially, with ", `, $ and \ escaped inside the quotes; then the value's own escapes on top.
QString execValue(const QString& program) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    static const QString escapedInQuotes = QStringLiteral("\"`$\\");
    QString argument = program;
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const bool needsQuotes = std::any_of(argument.cbegin(), argument.cend(),
                                         [](QChar c) { return reserved.contains(c); });
    if (needsQuotes) {
        QString quoted(QLatin1Char('"'));
        for (const QChar c : argument) {
            if (escapedInQuotes.contains(c))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        argument = quoted + QLatin1Char('"');
    }
    // This second layer works on the finished argument, so backslashes added for quoting are
    // doubled too. The path /opt/a b$c becomes "/opt/a b\$c" above and "/opt/a b\\$c" here; a
    // single backslash in a path ends up as four.
    QString value;
    for (const QChar c : argument) {
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

} // namespace

QString entryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + LaunchSupervisor::agentLabel +
           QStringLiteral(".desktop");
}

QByteArray entry(const QString& executable) {
    // The path goes in with the one and only arg() call. A further call would search the inserted
    // text as well, and a folder named %1, by then %%1, would be taken for a placeholder.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Hourward\n"
                          "Comment=Meeting reminders\n"
                          "Exec=%1 --background\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue(executable))
        .toUtf8();
}

bool add(const QString& executable) {
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    return AppFolder::writeAtomically(path, entry(executable)).ok();
}

bool remove() {
    const QString path = entryPath();
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is gone. The isSymLink() test
    // keeps such a leftover from passing as no entry, so it is removed as well.
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

} // namespace Autostart
