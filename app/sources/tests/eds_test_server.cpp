/*
 * Brings up a Radicale process on a loopback port with calendar data already laid out on disk,
 * then writes the two Evolution source files that lead to it. The order in start() matters: the
 * collection and the configuration must exist before the process launches, and the sources come
 * last because they carry the port picked on the way. The server's files live in the object's
 * temporary directory, while the sources go to the user's configuration folder and are not removed
 * here. The destructor stops the process before the members, and with them that directory, are
 * destroyed.
 */
#include "eds_test_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// Creates missing parent folders and replaces earlier content; true only if the file opened and
// the write took every byte.
bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

// A port nothing listens on right now.
quint16 freePort() {
    // Listening on port 0 lets the system pick. The probe is closed when it goes out of scope,
    // which frees the port for the server to bind; 0 reports failure.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

EdsTestServer::EdsTestServer() = default;

EdsTestServer::~EdsTestServer() {
    // Asks politely first and kills only after ten seconds; the last wait collects a killed
    // process.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
        m_server.waitForFinished(10000);
    }
}

bool EdsTestServer::start(const QList<std::pair<QString, QByteArray>>& events) {
    const QString store = m_dir.path() + QStringLiteral("/collections");
    const QString team = store + QStringLiteral("/collection-root/test/team/");
    // Radicale treats a folder as a calendar collection because of the tag in this file.
    if (!write(team + QStringLiteral(".Radicale.props"),
               R"({"tag": "VCALENDAR", "D:displayname": "Team"})"))
        return false;
    for (const auto& [name, text] : events) {
        if (!write(team + name, text))
            return false;
    }
    m_port = freePort();
    const QString config = m_dir.path() + QStringLiteral("/radicale.conf");
    const QByteArray settings = "[server]\nhosts = 127.0.0.1:" + QByteArray::number(m_port) +
                                "\n[auth]\ntype = none\n[rights]\ntype = authenticated\n"
                                "[storage]\nfilesystem_folder = " +
                                QFile::encodeName(store) + "\n[logging]\nlevel = warning\n";
    if (m_port == 0 || !write(config, settings))
        return false;
    // Lets the server's warnings show up in the test's own error output.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("radicale"), {QStringLiteral("--config"), config});
    if (!m_server.waitForStarted(30000))
        return false;
    // Ready once it accepts connections.
    const QDeadlineTimer deadline(60000);
    bool listening = false;
    // waitForStarted() only says the process was launched, so the port is polled with a fresh
    // socket each round. A refused connection returns at once, hence the pause.
    while (!listening && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        listening = probe.waitForConnected(1000);
        if (!listening)
            QThread::msleep(100);
    }
    if (!listening)
        return false;
    writeSources();
    return true;
}

void EdsTestServer::writeSources() const {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/evolution/sources/");
    write(folder + QStringLiteral("test-account.source"),
          "[Data Source]\nDisplayName=Test Server\nEnabled=true\nParent=\n");
    // The uid of a source is its file name without the suffix, so this name has to match teamUid
    // and Parent has to match the file above.
    write(folder + QStringLiteral("test-team.source"),
          "[Data Source]\nDisplayName=Team\nEnabled=true\nParent=test-account\n\n"
          "[Authentication]\nHost=127.0.0.1\nMethod=none\nPort=" +
              QByteArray::number(m_port) +
              "\nUser=\n\n[Security]\nMethod=none\n\n"
              "[Calendar]\nBackendName=caldav\nSelected=true\n\n"
              "[Offline]\nStaySynchronized=true\n\n"
              "[WebDAV Backend]\nResourcePath=/test/team/\nEmailAddress=" +
              QByteArray(userAddress) + "\n");
}
