/*
 * Runs the server program as a child process for tests and talks to it as a client would.
 * Certificate, key and pin files are written on construction and passed by path, so they exist
 * before the child starts. Starting the child takes its port from its standard error, and the
 * client calls build their URL from that port, so they need a successful start first. One-off
 * commands run as separate processes on the same data folder, which outlasts a restart of the
 * server.
 */
#include "server_process.h"

#include "fake_pushover.h"
#include "net/network.h"
#include "testing/bounded_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A failed open is a fatal test failure, but it returns from this helper only; the caller carries
// on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

} // namespace

// The pointer is kept, not owned, and start() reads it again, so the fake must outlive every
// start. Null leaves out the Pushover arguments.
ServerProcess::ServerProcess(const FakePushover* pushover) : m_pushover(pushover) {
    writeCertificate(TestCertificates::selfSigned({QStringLiteral("127.0.0.1")}));
    if (m_pushover)
        writeFile(QDir(m_files.path()).filePath(QStringLiteral("pushover.pem")),
                  m_pushover->certificate().certificate.toPem());
}

ServerProcess::~ServerProcess() {
    if (m_process && m_process->state() != QProcess::NotRunning)
        kill();
}

QString ServerProcess::program() {
    return QStringLiteral(HOURWARD_SERVER_PROGRAM);
}

QString ServerProcess::certificatePath() const {
    return QDir(m_files.path()).filePath(QStringLiteral("server.pem"));
}

QString ServerProcess::keyPath() const {
    return QDir(m_files.path()).filePath(QStringLiteral("server.key"));
}

QString ServerProcess::pinPath() const {
    return QDir(m_files.path()).filePath(QStringLiteral("hourward-server.cer"));
}

// The server reads PEM while the client's pin is the DER form of the same certificate, so the
// three files must change together.
void ServerProcess::writeCertificate(const TestCertificate& certificate) {
    writeFile(certificatePath(), certificate.certificate.toPem());
    writeFile(keyPath(), certificate.key.toPem());
    writeFile(pinPath(), certificate.der());
}

void ServerProcess::replaceCertificate() {
    writeCertificate(TestCertificates::selfSigned({QStringLiteral("127.0.0.1")}));
}

bool ServerProcess::start() {
    m_process = std::make_unique<QProcess>();
    m_errors.clear();
    // Cleared with the errors so that a restart waits for the new child's port instead of
    // accepting the old one.
    m_port = 0;
    // Port 0 lets the system pick a free port, so tests can run side by side. /dev/null reads as
    // an empty configuration.
    QStringList arguments{QStringLiteral("serve"),
                          QStringLiteral("--listen"),
                          QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--certificate"),
                          certificatePath(),
                          QStringLiteral("--key"),
                          keyPath(),
                          QStringLiteral("--data"),
                          m_data.path(),
                          QStringLiteral("--config"),
                          QStringLiteral("/dev/null")};
    if (m_pushover)
        arguments << QStringLiteral("--pushover-api-host") << m_pushover->authority()
                  << QStringLiteral("--pushover-certificate")
                  << QDir(m_files.path()).filePath(QStringLiteral("pushover.pem"));
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(), [this] {
        m_errors += m_process->readAllStandardError();
        static const QRegularExpression listening(
            QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        if (const auto match = listening.match(QString::fromUtf8(m_errors)); match.hasMatch())
            m_port = static_cast<quint16>(match.captured(1).toUInt());
    });
    m_process->start(program(), arguments);
    // An exit also ends the wait, so a child that fails at once does not cost the full 30 seconds;
    // the port then tells the two endings apart.
    const bool listening =
        runUntil([this] { return m_port != 0 || m_process->state() == QProcess::NotRunning; },
                 std::chrono::seconds(30));
    if (!listening || m_port == 0) {
        ADD_FAILURE() << "hourward-server did not start: " << m_errors.toStdString();
        return false;
    }
    return true;
}

// Needs a running child: processId() is 0 otherwise, and a signal to 0 goes to the caller's own
// process group.
void ServerProcess::kill() {
    ::kill(static_cast<pid_t>(m_process->processId()), SIGKILL);
    m_process->waitForFinished(30'000);
}

void ServerProcess::stop() {
    m_process->terminate();
    m_process->waitForFinished(30'000);
}

qint64 ServerProcess::pid() const {
    return m_process ? m_process->processId() : 0;
}

ServerProcess::Outcome ServerProcess::command(const QStringList& arguments,
                                              const QByteArray& input) const {
    QProcess process;
    process.start(program(),
                  arguments + QStringList{QStringLiteral("--data"), m_data.path(),
                                          QStringLiteral("--config"), QStringLiteral("/dev/null")});
    process.write(input);
    // Closing the channel gives the command end of input, so one that reads to the end can finish.
    process.closeWriteChannel();
    if (!process.waitForFinished(30'000))
        return {};
    // A crash has no meaningful exit code and is reported as -1, the same value a timeout or a
    // failed start gives.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

QString ServerProcess::createToken(const QString& name, const QString& account) const {
    QStringList arguments{QStringLiteral("token"), QStringLiteral("create"), name};
    if (!account.isEmpty())
        arguments << QStringLiteral("--account") << account;
    const Outcome created = command(arguments);
    EXPECT_EQ(created.exitCode, 0) << created.errors.toStdString();
    return QString::fromUtf8(created.output).trimmed();
}

NetworkAccess ServerProcess::access(const QString& token) const {
    return NetworkAccess{.serverURL = QStringLiteral("https://127.0.0.1:%1/").arg(m_port),
                         .serverToken = token,
                         .pushoverAPIHost = QString(),
                         .pushoverUser = QString(),
                         .pushoverToken = QString(),
                         .timeout = Network::requestTimeout,
                         .pinLocations = {pinPath()}};
}

std::optional<ServerState> ServerProcess::state(const QString& token) const {
    auto answer = awaitWithin(Network::server<ServerState>(access(token), QStringLiteral("state")));
    // The outer optional is empty on a timeout, which awaitWithin has already recorded as a test
    // failure; the inner result is false when the request failed, which is not recorded.
    if (!answer || !*answer)
        return std::nullopt;
    return answer->value();
}

bool ServerProcess::post(const QString& token, const QString& path, const QByteArray& body) const {
    auto answer = awaitWithin(Network::server<OKResponse>(access(token), path, body));
    return answer && *answer;
}
