#pragma once

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private message bus with, on request, the PackageKit stand-in daemon on it
// (packagekit_standin.py), which logs every call it receives.
class PackageKitStandin {
public:
    PackageKitStandin();
    ~PackageKitStandin();

    PackageKitStandin(const PackageKitStandin&) = delete;
    PackageKitStandin& operator=(const PackageKitStandin&) = delete;

    // False when the bus could not start.
    [[nodiscard]] bool busReady() const { return m_bus.isConnected(); }
    // A connection to the private bus for the code under test.
    [[nodiscard]] QDBusConnection bus() const { return m_bus; }

    // Starts the stand-in daemon with this scenario; false when it did not come up.
    [[nodiscard]] bool startDaemon(const QJsonObject& scenario);

    // The calls the daemon received, oldest first: {"method", "args"}.
    [[nodiscard]] QList<QJsonObject> calls() const;
    // The names of those calls.
    [[nodiscard]] QStringList methods() const;
    // The arguments of the calls of one method.
    [[nodiscard]] QList<QJsonArray> argumentsOf(const QString& method) const;

    [[nodiscard]] QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QProcess m_busDaemon;
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
    QDBusConnection m_bus{QStringLiteral("none")};
};
