#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A CalDAV server (Radicale, no authentication) on 127.0.0.1 and the data server's sources that
// point at it, as an online account would. Runs inside scripts/with-eds: the sources are written
// to the session's XDG_CONFIG_HOME before the registry first starts.
class EdsTestServer {
public:
    // The calendar "Team" of the account "Test Server"; its source uid and the address the
    // source schedules with.
    static constexpr const char* teamUid = "test-team";
    static constexpr const char* userAddress = "me@example.com";

    EdsTestServer();
    ~EdsTestServer();
    EdsTestServer(const EdsTestServer&) = delete;
    EdsTestServer& operator=(const EdsTestServer&) = delete;

    // Starts the server with `events` (name → iCalendar file) in the team calendar and writes the
    // sources; false when the server does not answer within a minute.
    bool start(const QList<std::pair<QString, QByteArray>>& events);

private:
    void writeSources() const;

    QTemporaryDir m_dir;
    QProcess m_server;
    quint16 m_port = 0;
};
