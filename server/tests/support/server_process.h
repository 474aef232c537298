#pragma once

#include "core/meeting.h"
#include "net/api/server_replies.h"
#include "net/network_access.h"
#include "net/network_failure.h"
#include "test_certificates.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class FakePushover;

// The real hourward-server program serving HTTPS on 127.0.0.1 with a certificate made for the
// test, its data in a folder of the test's own, talking to a fake Pushover; and the desktop's own
// client library pointed at it, pinned to that certificate.
class ServerProcess {
public:
    explicit ServerProcess(const FakePushover* pushover);
    ~ServerProcess();

    // Starts `serve` and waits until it listens; false (with the program's output recorded as a
    // test failure) when it does not within the bound.
    [[nodiscard]] bool start();
    // SIGKILL, as a crash or a power cut would end it.
    void kill();
    // SIGTERM, and waits for the exit.
    void stop();
    [[nodiscard]] qint64 pid() const;

    // Runs another command of the program on the same data folder; gives its exit status and
    // standard output.
    struct Outcome {
        int exitCode = -1;
        QByteArray output;
        QByteArray errors;
    };
    [[nodiscard]] Outcome command(const QStringList& arguments, const QByteArray& input = {}) const;
    // A new token (the one line `token create` prints).
    [[nodiscard]] QString createToken(const QString& name,
                                      const QString& account = QString()) const;

    // What the desktop's client sends with `token`.
    [[nodiscard]] NetworkAccess access(const QString& token) const;
    [[nodiscard]] std::optional<ServerState> state(const QString& token) const;
    [[nodiscard]] bool post(const QString& token, const QString& path,
                            const QByteArray& body) const;

    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QString dataFolder() const { return m_data.path(); }
    [[nodiscard]] QString certificatePath() const;
    [[nodiscard]] QString keyPath() const;
    [[nodiscard]] QString pinPath() const;
    [[nodiscard]] const QByteArray& errors() const { return m_errors; }
    // Writes a new certificate in place of the served one (and the client's pin).
    void replaceCertificate();

    // The program, as the build placed it.
    [[nodiscard]] static QString program();

private:
    void writeCertificate(const TestCertificate& certificate);

    const FakePushover* m_pushover;
    QTemporaryDir m_data;
    QTemporaryDir m_files;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_errors;
    quint16 m_port = 0;
};
