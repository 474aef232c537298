// hourward-server under load: 1,000 accounts of 50 meetings each, requests from many clients at
// once, each request on a fresh connection as the desktop makes it. Prints the latency of `state`
// and `snapshot` (median and 99th percentile), the server's peak memory, and its CPU time while
// nothing is due.
//
//   server_load_bench [ACCOUNTS] [CLIENTS] [REQUESTS] [IDLE_SECONDS] [RATE]
//
// RATE is the requests per second of all clients together (each client waits its turn); 0, the
// default, sends each request as soon as the last one was answered.
#include "core/clock.h"
#include "net/api/server_requests.h"
#include "server/store/server_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Meeting k starts 24 + k hours after `from`, so the first is a day away and the last of the 50 is
// 73 hours away. That distance keeps the server idle while its resting CPU time is measured. The
// uid holds the account and k, so no two accounts share one.
QList<Meeting> meetingsOf(int account, double from) {
    QList<Meeting> meetings;
    for (int k = 0; k < 50; ++k) {
        const double start = from + 86'400 + 3600.0 * k;
        const QString uid = QStringLiteral("account-%1-meeting-%2").arg(account).arg(k);
        meetings.append(Meeting{*Meeting::identity(uid, start),
                                QStringLiteral("Weekly planning with the team %1").arg(k), start,
                                start + 1800, QStringLiteral("Work"),
                                QStringLiteral("https://zoom.us/j/%1").arg(1000000 + k),
                                QStringLiteral("mac"), false, false});
    }
    return meetings;
}

// Returns the rest of the first line that starts with `key`, so the key must include its colon:
// for "VmHWM:" a line "VmHWM:   20480 kB" gives "20480 kB". A file that cannot be opened and a key
// that is not found both give an empty string.
QString procField(qint64 pid, const char* file, const QString& key) {
    QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!status.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key.toLatin1()))
            return QString::fromLatin1(line.mid(key.size())).trimmed();
    }
    return QString();
}

// User and system CPU seconds of a process.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may hold spaces itself, so the split starts after
    // the last ')'. Index 0 is then the process state, the third field of the line, which puts
    // user and system time (fields 14 and 15) at 11 and 12. Both are in clock ticks, hence the
    // division.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Takes a copy because it sorts. It picks an existing value and does not interpolate: of 10
// values, 0.5 gives index 5, the sixth smallest. The index is held to the last one, so a fraction
// of 1 stays in range.
double percentile(QList<double> values, double fraction) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(fraction * values.size())));
}

// One client: sends its requests one after another, each on a new connection.
class Client : public QObject {
public:
    // The lists are kept as references, so they must outlive the client. Tokens and snapshots
    // share one index, the account number. `interval` is in seconds.
    Client(quint16 port, const QList<QString>& tokens, const QList<QByteArray>& snapshots,
           int requests, double interval, QList<double>& stateTimes, QList<double>& snapshotTimes,
           std::function<void()> done)
        : m_port(port), m_tokens(tokens), m_snapshots(snapshots), m_left(requests),
          m_interval(interval), m_stateTimes(stateTimes), m_snapshotTimes(snapshotTimes),
          m_done(std::move(done)) {}

    // Sends one request and returns at once; the reply leads to finish(), which schedules the next
    // call. With 200 requests the 201st call sends nothing and reports done, and as nothing is
    // scheduled after that, `done` runs once per client.
    void next() {
        if (m_left-- <= 0) {
            m_done();
            return;
        }
        const int account = int(QRandomGenerator::global()->bounded(m_tokens.size()));
        m_isState = QRandomGenerator::global()->bounded(2) == 0;
        const QByteArray body = m_isState ? QByteArray() : m_snapshots.at(account);
        // The body is empty for `state`, which gives a Content-Length of 0. The request is built
        // before the connection exists and kept in a member, since it is written only when
        // `connected` arrives.
        m_request = (m_isState ? "GET /state" : "POST /snapshot") +
                    QByteArray(" HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                               "Content-Type: application/json\r\nAuthorization: Bearer ") +
                    m_tokens.at(account).toUtf8() +
                    "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        m_reply.clear();
        m_socket = std::make_unique<QTcpSocket>();
        connect(m_socket.get(), &QTcpSocket::connected, this,
                [this] { m_socket->write(m_request); });
        // The reply is complete once its Content-Length is in: the server may keep the
        // connection open whatever the request asked.
        connect(m_socket.get(), &QTcpSocket::readyRead, this, [this] {
            // A reply may come in several pieces, so each one is added and the whole is checked
            // again. The 4 is the blank line that ends the headers: with `end` at 100 and a length
            // of 20, the reply is complete at 124 bytes.
            m_reply += m_socket->readAll();
            const qsizetype end = m_reply.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            static const QRegularExpression length(QStringLiteral("(?i)content-length: *(\\d+)"));
            const auto match = length.match(QString::fromLatin1(m_reply.left(end)));
            if (!match.hasMatch() || m_reply.size() < end + 4 + match.captured(1).toLongLong())
                return;
            finish();
        });
        // Started before connecting, so the latency includes setting up the connection.
        m_timer.start();
        m_socket->connectToHost(QStringLiteral("127.0.0.1"), m_port);
    }

private:
    void finish() {
        {
            // Taken first, so that printing and closing the connection do not count towards the
            // latency.
            const double ms = double(m_timer.nsecsElapsed()) / 1e6;
            if (!m_reply.startsWith("HTTP/1.1 200"))
                std::fprintf(stderr, "unexpected reply: %s\n", m_reply.left(80).constData());
            (m_isState ? m_stateTimes : m_snapshotTimes).append(ms);
            // This runs inside the socket's own readyRead signal, so the socket must not be
            // deleted here. Its signals are cut first, so that abort() cannot call back into this
            // client, and release() hands the object over to deleteLater().
            m_socket->disconnect(this);
            m_socket->abort();
            m_socket.release()->deleteLater();
            // The time the reply took is part of the interval: at 1 s, a reply after 30 ms leaves
            // a wait of 970 ms. A reply slower than the interval gives 0, and the next request
            // follows at once. Going through the timer also keeps next() and finish() from nesting
            // deeper with each request.
            const int wait = std::max(0, int(m_interval * 1000 - ms));
            QTimer::singleShot(wait, this, [this] { next(); });
        }
    }

    quint16 m_port;
    const QList<QString>& m_tokens;
    const QList<QByteArray>& m_snapshots;
    int m_left;
    double m_interval;
    QList<double>& m_stateTimes;
    QList<double>& m_snapshotTimes;
    std::function<void()> m_done;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_request;
    QByteArray m_reply;
    QElapsedTimer m_timer;
    // Chooses the list that the running request's time goes to.
    bool m_isState = false;
};

} // namespace

// Fills a temporary data folder directly through the store, starts the real server program on it,
// measures it at rest and then under load, and prints the results. The clients run on this
// thread's event loop, so the counters and lists they share need no lock.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const int accounts = arguments.value(1, QStringLiteral("1000")).toInt();
    const int clients = arguments.value(2, QStringLiteral("100")).toInt();
    const int requests = arguments.value(3, QStringLiteral("20000")).toInt();
    const int idleSeconds = arguments.value(4, QStringLiteral("60")).toInt();
    const double rate = arguments.value(5, QStringLiteral("0")).toDouble();
    // Seconds between two requests of one client: 100 clients at 50 requests per second send one
    // every 2 s each.
    const double interval = rate > 0 ? clients / rate : 0;

    QTemporaryDir data;
    QList<QString> tokens;
    QList<QByteArray> snapshots;
    {
        QString problem;
        // The store lives only in this block, so it is closed before the server process opens the
        // same folder.
        auto store = ServerStore::open(data.path(), &problem);
        if (!store) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return 1;
        }
        const double now = SystemClock().now();
        for (int account = 0; account < accounts; ++account) {
            const QString name = QStringLiteral("account-%1").arg(account);
            tokens.append(*store->createToken(name, name, now));
            const QList<Meeting> meetings = meetingsOf(account, now);
            // Encoded ahead of time, so that the clients spend no time on it during the run.
            snapshots.append(SnapshotRequest{meetings}.encode());
            static_cast<void>(
                store->saveSnapshot(*store->authenticate(tokens.last()), meetings, now));
            static_cast<void>(store->savePushover(name, {QString(30, u'u'), QString(30, u't')}));
        }
    }

    QProcess server;
    // The server's standard output passes through, while its standard error stays readable here:
    // the line with the port is searched for there.
    server.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    // Port 0 lets the system pick a free port, and the empty configuration keeps settings of this
    // machine out of the measurement.
    server.start(QStringLiteral(HOURWARD_SERVER_PROGRAM),
                 {QStringLiteral("serve"), QStringLiteral("--listen"),
                  QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"), data.path(),
                  QStringLiteral("--config"), QStringLiteral("/dev/null")});
    QByteArray log;
    quint16 port = 0;
    QElapsedTimer waiting;
    waiting.start();
    // Gives the server 30 s to come up. The output is collected because the line may follow others
    // or arrive in pieces.
    while (port == 0 && waiting.elapsed() < 30'000) {
        server.waitForReadyRead(100);
        log += server.readAllStandardError();
        const auto match = QRegularExpression(QStringLiteral("listening on [^:]+:(\\d+)"))
                               .match(QString::fromUtf8(log));
        if (match.hasMatch())
            port = quint16(match.captured(1).toUInt());
    }
    if (port == 0) {
        std::fprintf(stderr, "the server did not start: %s\n", log.constData());
        return 1;
    }
    const qint64 pid = server.processId();

    // Idle first: nothing is due for a day.
    const double idleStart = cpuSeconds(pid);
    QElapsedTimer idle;
    idle.start();
    // Only the server's CPU time is read, so what this loop uses itself does not enter the result.
    while (idle.elapsed() < idleSeconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    const double idleCpu = cpuSeconds(pid) - idleStart;

    QList<double> stateTimes;
    QList<double> snapshotTimes;
    int running = clients;
    std::vector<std::unique_ptr<Client>> pool;
    QElapsedTimer wall;
    wall.start();
    for (int c = 0; c < clients; ++c) {
        // The division drops the remainder: 20,000 requests over 300 clients make 66 each, 19,800
        // in all. The summary therefore counts the times recorded, not the number asked for. The
        // last client to finish ends the event loop.
        pool.push_back(std::make_unique<Client>(port, tokens, snapshots, requests / clients,
                                                interval, stateTimes, snapshotTimes, [&] {
                                                    if (--running == 0)
                                                        application.quit();
                                                }));
        // Paced clients start spread over one interval, as computers that woke at different times.
        QTimer::singleShot(int(interval * 1000 * c / clients), pool.back().get(),
                           [client = pool.back().get()] { client->next(); });
    }
    application.exec();
    const double seconds = double(wall.elapsed()) / 1000;

    std::printf("accounts %d x 50 meetings, %d clients%s, %lld requests in %.1f s (%.0f/s)\n",
                accounts, clients, rate > 0 ? qPrintable(QStringLiteral(" at %1/s").arg(rate)) : "",
                static_cast<long long>(stateTimes.size() + snapshotTimes.size()), seconds,
                double(stateTimes.size() + snapshotTimes.size()) / seconds);
    std::printf("state:    median %.2f ms, p99 %.2f ms\n", percentile(stateTimes, 0.5),
                percentile(stateTimes, 0.99));
    std::printf("snapshot: median %.2f ms, p99 %.2f ms\n", percentile(snapshotTimes, 0.5),
                percentile(snapshotTimes, 0.99));
    // Read while the server still runs, because its /proc entry goes away with the process. The
    // peak covers its whole life, start included.
    std::printf("server memory: peak %s, now %s\n",
                qPrintable(procField(pid, "status", QStringLiteral("VmHWM:"))),
                qPrintable(procField(pid, "status", QStringLiteral("VmRSS:"))));
    // Scaled up to an hour: 0.05 s of CPU in 60 s prints as 3.0 s.
    std::printf("idle CPU: %.2f s in %d s, %.1f s per hour\n", idleCpu, idleSeconds,
                idleCpu * 3600 / idleSeconds);
    // Sends SIGTERM, which `serve` answers by leaving its event loop. The wait lets it finish
    // before the temporary folder is removed.
    server.terminate();
    server.waitForFinished(30'000);
    return 0;
}
