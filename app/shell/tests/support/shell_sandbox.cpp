/*
 * Builds a throwaway home in a temporary folder and runs the real program in it with an
 * environment made from scratch. Tests first shape the sandbox through settings, files, variables
 * or a fake systemctl, then start the program; both ways of running it wait in an event loop and
 * report exit, status and output in a ProgramRun. The fake systemctl is a shell script that
 * answers from a file and logs to another in the same folder, which systemctlCalls() reads back.
 */
#include "shell_sandbox.h"

#include "app/platform/settings.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

// gtest finds this through the argument's namespace, so it has to stay in the global one, where
// QString lives.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

QStringList ProgramRun::lines() const {
    QStringList all = outputText().split(QLatin1Char('\n'));
    // Splitting "a\nb\n" gives "a", "b" and an empty text, and only that last one goes. "a\n\n"
    // keeps its blank second line, and empty output gives no lines.
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

QString hourwardProgram() {
    return QStringLiteral(HOURWARD_PROGRAM);
}

ShellSandbox::ShellSandbox(Bus bus) {
    EXPECT_TRUE(m_dir.isValid());
    for (const QString& folder : {home(), config(), data(), bin(), root() + "/cache"})
        EXPECT_TRUE(QDir().mkpath(folder));
    const QString runtime = root() + QStringLiteral("/runtime");
    // A runtime folder must belong to its user alone, with mode 0700, so it is made apart from the
    // others.
    EXPECT_TRUE(QDir().mkdir(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner));
    m_environment.insert(QStringLiteral("HOME"), home());
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), data());
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), root() + QStringLiteral("/cache"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // A fake systemctl in the first folder hides the real one, while the system folders still
    // supply the sh, sed and dirname it needs.
    m_environment.insert(QStringLiteral("PATH"), bin() + QStringLiteral(":/usr/bin:/bin"));
    m_environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    // A zone without daylight saving, nine hours ahead of UTC all year: midnight UTC always reads
    // 09:00.
    m_environment.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
    if (bus == Bus::shared) {
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                             qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    } else {
        // An address nobody listens on: the user's own keyring is never reached.
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                             QStringLiteral("unix:path=") + root() + QStringLiteral("/no-bus"));
    }
}

void ShellSandbox::configure(const std::function<void(Settings&)>& change) const {
    const QString file = config() + QStringLiteral("/Hourward/Hourward.conf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    Settings settings(file);
    change(settings);
}

void ShellSandbox::setVariable(const QString& name, const QString& value) {
    m_environment.insert(name, value);
}

void ShellSandbox::writeFile(const QString& path, const QByteArray& bytes) const {
    // An absolute path stays as it is; "home/a.txt" lands in the sandbox's home.
    const QString absolute = QDir(root()).absoluteFilePath(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(absolute).path()));
    QFile file(absolute);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ShellSandbox::systemctlComplaint() {
    return QByteArrayLiteral("systemctl stand-in: complaint on standard error");
}

void ShellSandbox::installSystemctl(const QByteArray& shown, int showStatus,
                                    int startStatus) const {
    writeFile(bin() + "/show.out", shown);
    // The script looks at its second argument, so a call such as "--user show NAME" reaches the
    // show branch; other commands end with 1. Every call is logged before it is answered. $PPID is
    // the process that ran the script, and the explicit exit replaces sed's own status with the
    // wanted one.
    const QByteArray script = "#!/bin/sh\n"
                              "dir=$(dirname \"$0\")\n"
                              "printf '%s\\n' \"$*\" >> \"$dir/systemctl.log\"\n"
                              "echo '" +
                              systemctlComplaint() +
                              "' >&2\n"
                              "case \"$2\" in\n"
                              "show) sed \"s/@PPID@/$PPID/\" \"$dir/show.out\"; exit " +
                              QByteArray::number(showStatus) +
                              " ;;\n"
                              "start) exit " +
                              QByteArray::number(startStatus) +
                              " ;;\n"
                              "esac\n"
                              "exit 1\n";
    const QString path = bin() + QStringLiteral("/systemctl");
    writeFile(path, script);
    // Without the execute permission the search along PATH would pass over the script.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner));
}

QStringList ShellSandbox::systemctlCalls() const {
    QFile log(bin() + QStringLiteral("/systemctl.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList calls = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    // The newline after the last call leaves an empty text behind the split.
    calls.removeAll(QString());
    return calls;
}

QString ShellSandbox::unitPath() const {
    return config() + QStringLiteral("/systemd/user/dev.hourward.hourward-app.service");
}

QString ShellSandbox::autostartEntryPath() const {
    return config() + QStringLiteral("/autostart/dev.hourward.hourward-app.desktop");
}

void ShellSandbox::installUnit() const {
    writeFile(unitPath(), "[Service]\nExecStart=/usr/local/bin/hourward\n");
}

ProgramRun ShellSandbox::run(const QStringList& arguments, std::optional<QByteArray> input,
                             std::chrono::milliseconds limit) const {
    ProgramRun result;
    QProcess process;
    process.setProgram(hourwardProgram());
    process.setArguments(arguments);
    process.setProcessEnvironment(m_environment);
    process.setWorkingDirectory(home());
    process.start();
    if (!process.waitForStarted(10'000)) {
        ADD_FAILURE() << "hourward did not start: " << process.errorString().toStdString();
        return result;
    }
    // Closing the channel gives the program its end of input once the bytes are written. The
    // default, an empty array, therefore means immediate end of input, while nullopt leaves the
    // channel open.
    if (input) {
        process.write(*input);
        process.closeWriteChannel();
    }
    // An event loop rather than a blocking wait: servers of the test answer the program meanwhile.
    if (process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Still running means the limit has passed. The result keeps finished as false and status as
    // -1, with whatever the program had printed so far.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        result.output = process.readAllStandardOutput();
        result.errors = process.readAllStandardError();
        return result;
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.status = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

ProgramRun ShellSandbox::startApplication(const QStringList& arguments) const {
    ProgramRun result;
    // A copy, so the platform chosen here does not leak into later runs.
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProgram(hourwardProgram());
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home());
    process.start();
    if (!process.waitForStarted(10'000)) {
        ADD_FAILURE() << "hourward did not start: " << process.errorString().toStdString();
        return result;
    }
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // The text can arrive split over several reads, so the search covers all that has been
    // collected and not just the newest piece.
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        result.errors += process.readAllStandardError();
        if (result.errors.contains("no session bus"))
            loop.quit();
    });
    QTimer::singleShot(std::chrono::seconds(60), &loop, &QEventLoop::quit);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        // SIGTERM gives the program the chance to leave in order; the kill follows only after 20
        // seconds without an exit.
        process.terminate();
        if (!process.waitForFinished(20'000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.status = process.exitCode();
    result.output = process.readAllStandardOutput();
    // Appended, because the handler above has already taken the earlier part out of the process.
    result.errors += process.readAllStandardError();
    return result;
}

// The name is kept as a pointer, so it must outlive the guard, as a string literal does.
ScopedVariable::ScopedVariable(const char* name, const QString& value) : m_name(name) {
    // A variable set to nothing and one not set at all are told apart: the first is restored as
    // empty, the second removed again.
    if (qEnvironmentVariableIsSet(name))
        m_previous = qgetenv(name);
    qputenv(name, value.toUtf8());
}

ScopedVariable::~ScopedVariable() {
    if (m_previous)
        qputenv(m_name, *m_previous);
    else
        qunsetenv(m_name);
}
