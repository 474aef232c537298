/*
 * Runs a message bus as a child process and, when asked, a Python script on it that is driven by a
 * scenario file. The constructor starts the bus, reads its address and connects; startDaemon()
 * hands that address to the script. Results come back through a log file in the same temporary
 * folder, which calls() reads afresh each time and the other queries filter.
 */
#include "packagekit_standin.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QUuid>

namespace {

// In milliseconds, for each single wait and not for the whole start.
constexpr int kStartLimit = 15000;

} // namespace

PackageKitStandin::PackageKitStandin() {
    m_busDaemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_busDaemon.waitForStarted(kStartLimit))
        return;
    // Output can arrive in pieces, so this waits for a whole line. It also ends on a timeout or
    // when the bus exits.
    while (!m_busDaemon.canReadLine() && m_busDaemon.waitForReadyRead(kStartLimit)) {
    }
    m_address = QString::fromUtf8(m_busDaemon.readLine()).trimmed();
    if (m_address.isEmpty())
        return;
    m_connectionName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_bus = QDBusConnection::connectToBus(m_address, m_connectionName);
}

PackageKitStandin::~PackageKitStandin() {
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    // The script stops first, while its bus still exists.
    for (QProcess* process : {&m_daemon, &m_busDaemon}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(5000);
    }
}

bool PackageKitStandin::startDaemon(const QJsonObject& scenario) {
    const QString scenarioPath = m_folder.filePath(QStringLiteral("scenario.json"));
    QFile file(scenarioPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(scenario).toJson());
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the script alone; the test process keeps its own session bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(HOURWARD_PACKAGEKIT_STANDIN), scenarioPath,
                    m_folder.filePath(QStringLiteral("calls.jsonl"))});
    if (!m_daemon.waitForStarted(kStartLimit))
        return false;
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(kStartLimit)) {
    }
    // Any other first line, or none in time, counts as a failed start.
    return m_daemon.readLine().trimmed() == "ready";
}

QList<QJsonObject> PackageKitStandin::calls() const {
    QList<QJsonObject> result;
    QFile file(m_folder.filePath(QStringLiteral("calls.jsonl")));
    // No log yet reads as no calls.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            result.append(QJsonDocument::fromJson(line).object());
    }
    return result;
}

QStringList PackageKitStandin::methods() const {
    QStringList names;
    for (const QJsonObject& call : calls())
        names.append(call.value(QStringLiteral("method")).toString());
    return names;
}

QList<QJsonArray> PackageKitStandin::argumentsOf(const QString& method) const {
    QList<QJsonArray> result;
    for (const QJsonObject& call : calls()) {
        if (call.value(QStringLiteral("method")).toString() == method)
            result.append(call.value(QStringLiteral("args")).toArray());
    }
    return result;
}
