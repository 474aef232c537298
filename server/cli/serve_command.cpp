/*
 * Runs the server in the foreground: it checks the listen address and the TLS files, then puts the
 * phone, scheduler, API handler, HTTP server and feed fetcher together on one event loop. What the
 * options get wrong is refused before any of these exist. Signals enter the loop as bytes through
 * a socket pair, so stopping and reloading the certificate run as ordinary code. The port is taken
 * before the scheduler and the fetcher start, so a run that cannot listen starts neither.
 */
#include "server/cli/serve_command.h"

#include "core/clock.h"
#include "server/api/api_handler.h"
#include "server/api/api_server.h"
#include "server/feeds/source_fetcher.h"
#include "server/journal.h"
#include "server/scheduler/pushover_phone.h"
#include "server/scheduler/reminder_scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Exit codes: 1 when something could not be read, written or opened, 2 when the options themselves
// are wrong.
constexpr int failed = 1;
constexpr int misused = 2;
const QString pushoverHost = QStringLiteral("api.pushover.net");
// For a reverse proxy on this machine, unless told otherwise.
const QString defaultListen = QStringLiteral("127.0.0.1:8787");

// The handler writes to [1] and the event loop reads from [0]. Global, because a signal handler is
// given nothing but the signal's number.
int signalPipe[2] = {-1, -1};

void onSignal(int number) {
    // The signal's number is the whole message; SIGHUP, SIGINT and SIGTERM (1, 2 and 15) fit in a
    // byte.
    const char byte = static_cast<char>(number);
    // Nothing but write() is safe here; the event loop reads the byte.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

struct Listen {
    QHostAddress address;
    quint16 port = 0;
};

// "127.0.0.1:8443", "[::1]:8443", "0.0.0.0:443".
std::optional<Listen> parseListen(const QString& text) {
    // The last colon separates the port, since an IPv6 address has colons of its own: "[::1]:8443"
    // splits into "[::1]" and 8443, and the brackets are then taken off. Text without a colon or
    // with nothing before it is refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool number = false;
    const uint port = text.mid(colon + 1).toUInt(&number);
    QHostAddress address;
    // 70000 is a valid uint but no port, hence the range check before the cast. Port 0 passes and
    // leaves the choice to the system. Host names are refused, because setAddress() takes only
    // numeric addresses.
    if (!number || port > 65535 || !address.setAddress(host))
        return std::nullopt;
    return Listen{address, static_cast<quint16>(port)};
}

// The certificate chain and key as TLS will use them, or why they cannot be read.
std::optional<QSslConfiguration> readTls(const QString& certificatePath, const QString& keyPath,
                                         QString* problem) {
    // FixedString takes the path literally, so a '*' or '[' in it is not a pattern.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(
        certificatePath, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (chain.isEmpty()) {
        *problem = QStringLiteral("cannot read a PEM certificate from %1").arg(certificatePath);
        return std::nullopt;
    }
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read the key %1").arg(keyPath);
        return std::nullopt;
    }
    const QByteArray keyBytes = keyFile.readAll();
    QSslKey key;
    // QSslKey has to be told the algorithm and is null when the key is of another kind, so each is
    // tried in turn.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        key = QSslKey(keyBytes, algorithm, QSsl::Pem);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        *problem = QStringLiteral("cannot read a PEM private key from %1").arg(keyPath);
        return std::nullopt;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    // Clients are not asked for a certificate of their own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    return tls;
}

// The pinned certificate of a test Pushover host, kept as DER where the client looks for it.
std::optional<QString> pinFile(const QString& given, const QString& dataFolder, QString* problem) {
    QFile file(given);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read the Pushover certificate %1").arg(given);
        return std::nullopt;
    }
    const QByteArray bytes = file.read(1024 * 1024);
    // The text form is tried first, then the binary one. Only the first certificate found is
    // pinned.
    QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    if (certificates.isEmpty())
        certificates = QSslCertificate::fromData(bytes, QSsl::Der);
    if (certificates.isEmpty()) {
        *problem = QStringLiteral("%1 holds no PEM or DER certificate").arg(given);
        return std::nullopt;
    }
    const QString path = QDir(dataFolder).filePath(QStringLiteral("pushover-pin.cer"));
    // QSaveFile replaces the target only on commit(), so a failed write leaves an earlier pin as
    // it was.
    QSaveFile pin(path);
    if (!pin.open(QIODevice::WriteOnly) || pin.write(certificates.first().toDer()) < 0 ||
        !pin.commit()) {
        *problem = QStringLiteral("cannot write %1").arg(path);
        return std::nullopt;
    }
    return path;
}

} // namespace

// Blocks until the event loop ends and returns the process's exit code. The store is only borrowed
// and must outlive the call.
int ServeCommand::run(const ServerOptions& options, ServerStore& store, const QString& dataFolder) {
    const QString listenText = options.value(QStringLiteral("listen"), defaultListen);
    const std::optional<Listen> listen = parseListen(listenText);
    if (!listen) {
        Journal::error(QStringLiteral("hourward-server: --listen takes ADDRESS:PORT, such as "
                                      "127.0.0.1:8787 or [::]:8443"));
        return misused;
    }
    const QString certificatePath = options.value(QStringLiteral("certificate"));
    const QString keyPath = options.value(QStringLiteral("key"));
    // True when just one of the two is given; both or neither pass.
    if (certificatePath.isEmpty() != keyPath.isEmpty()) {
        Journal::error(QStringLiteral("hourward-server: --certificate and --key go together"));
        return misused;
    }
    const bool tls = !certificatePath.isEmpty();
    // Without TLS the token would cross the network in the clear: only a proxy on this machine
    // may speak plain HTTP to the server.
    if (!tls && !listen->address.isLoopback()) {
        Journal::error(QStringLiteral("hourward-server: without --certificate and --key only a "
                                      "loopback address (127.0.0.1, ::1) may be served"));
        return misused;
    }
    QString problem;
    std::optional<QSslConfiguration> configuration;
    if (tls) {
        configuration = readTls(certificatePath, keyPath, &problem);
        if (!configuration) {
            Journal::error(QStringLiteral("hourward-server: %1").arg(problem));
            return failed;
        }
    }
    QStringList pins;
    if (options.has(QStringLiteral("pushover-certificate"))) {
        const auto pin =
            pinFile(options.value(QStringLiteral("pushover-certificate")), dataFolder, &problem);
        if (!pin) {
            Journal::error(QStringLiteral("hourward-server: %1").arg(problem));
            return failed;
        }
        pins.append(*pin);
    }

    // QCoreApplication keeps references to argc and argv, so both are locals that live as long as
    // it does.
    int argc = 1;
    char name[] = "hourward-server";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    // The order matters: the scheduler, the handler and the server are each built from objects
    // above them. Locals are destroyed in reverse, so the server goes before the handler it refers
    // to.
    SystemClock clock;
    PushoverPhone phone(clock, options.value(QStringLiteral("pushover-api-host"), pushoverHost),
                        pins);
    ReminderScheduler scheduler(store, clock, phone);
    ApiHandler handler(store, clock, scheduler);
    ApiServer server(handler);
    if (const auto refused = server.listen(listen->address, listen->port, configuration)) {
        Journal::error(
            QStringLiteral("hourward-server: cannot listen on %1: %2").arg(listenText, *refused));
        return failed;
    }

    // Must exist before the handlers are installed, since onSignal() writes to it without a check.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        Journal::error(QStringLiteral("hourward-server: cannot set up signal handling"));
        return failed;
    }
    QSocketNotifier signals(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signals, &QSocketNotifier::activated, &application, [&] {
        char byte = 0;
        if (::read(signalPipe[0], &byte, 1) != 1)
            return;
        // SIGHUP goes on to the reload below; SIGTERM and SIGINT stop the server.
        if (byte != SIGHUP) {
            Journal::info(QStringLiteral("stopping"));
            QCoreApplication::quit();
            return;
        }
        if (!tls)
            return;
        QString reloadProblem;
        // Both files are read in full before the server is touched, so a half-replaced pair that
        // cannot be read leaves the current certificate in use.
        if (const auto reloaded = readTls(certificatePath, keyPath, &reloadProblem)) {
            server.setTls(*reloaded);
            Journal::info(QStringLiteral("certificate reloaded"));
        } else {
            Journal::warning(QStringLiteral("certificate not reloaded, the old one stays: %1")
                                 .arg(reloadProblem));
        }
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where the system allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGHUP, SIGTERM, SIGINT})
        sigaction(number, &action, nullptr);

    SourceFetcher sources(store, clock, QDir(dataFolder).filePath(QStringLiteral("feeds")),
                          scheduler);
    scheduler.start();
    sources.start();
    // The port comes from the server, not from the option, which may be 0. The load benchmark
    // finds the port by searching for this wording.
    Journal::info(QStringLiteral("listening on %1:%2 (%3)")
                      .arg(listen->address.toString())
                      .arg(server.port())
                      .arg(tls ? QStringLiteral("https") : QStringLiteral("http")));
    return application.exec();
}
