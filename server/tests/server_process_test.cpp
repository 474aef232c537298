// The real hourward-server over HTTPS on 127.0.0.1, reminding a fake Pushover, spoken to by the
// desktop's own client library.
#include "net/api/server_requests.h"
#include "net/network.h"
#include "server/store/server_store.h"
#include "support/fake_pushover.h"
#include "support/server_process.h"
#include "testing/bounded_wait.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

namespace {

// Seconds since the epoch with a millisecond fraction, the same unit as a meeting's start and the
// arrival times the fake records, so the three can be subtracted from each other.
double wallClock() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

// The id is derived from title and start, so meetings in one test need to differ in one of them.
// The same id later appears as the message's tag and in acknowledgments.
Meeting meetingAt(double start, const QString& title) {
    const QString id = *Meeting::identity(title, start);
    return Meeting{id,
                   title,
                   start,
                   start + 1800,
                   QStringLiteral("Work"),
                   QStringLiteral("https://zoom.us/j/42"),
                   QStringLiteral("mac"),
                   false,
                   false};
}

// Both have 30 characters, the length the fake demands of a token when a receipt is queried. The
// letters differ so that user and token cannot be mistaken for each other.
const PushoverHandOver credentials{QString(30, u'u'), QString(30, u'a')};

} // namespace

TEST(ServerProcess, RemindsThePhoneAtTenAndTwoMinutesAndFollowsAcknowledgments) {
    FakePushover pushover;
    ServerProcess server(&pushover);
    const QString token = server.createToken(QStringLiteral("laptop"));
    ASSERT_GE(token.size(), 43);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.post(token, QStringLiteral("pushover"), credentials.encode()));

    // Their reminders come 5 s from now: the ten-minute one of `early`, the two-minute one of
    // `soon`.
    const double now = wallClock();
    // With lead times of 600 s and 120 s, now + 605 and now + 125 both give now + 5. One short
    // wait therefore covers both kinds of reminder.
    const Meeting early = meetingAt(now + 605, QStringLiteral("Planning"));
    const Meeting soon = meetingAt(now + 125, QStringLiteral("Standup"));
    ASSERT_TRUE(
        server.post(token, QStringLiteral("snapshot"), SnapshotRequest{{early, soon}}.encode()));

    ASSERT_TRUE(
        eventually([&] { return pushover.messages().size() >= 2; }, std::chrono::seconds(30)));
    for (const Meeting& meeting : {early, soon}) {
        const auto sent = pushover.messagesTagged(meeting.id);
        ASSERT_EQ(sent.size(), 1) << meeting.title.toStdString();
        // The arrival time is taken by the fake, so the 2 s of tolerance has to cover the
        // scheduler's tick and the HTTPS request.
        EXPECT_NEAR(sent.first().at, now + 5, 2.0) << meeting.title.toStdString();
        const auto& form = sent.first().form;
        // The fake hands out a receipt for priority 2 and for no other, and without a receipt an
        // acknowledgment on the phone could not be found out.
        EXPECT_EQ(form.value("priority"), "2");
        EXPECT_EQ(form.value("retry"), "30");
        EXPECT_EQ(form.value("message"), meeting.title);
        EXPECT_EQ(form.value("url"), "https://zoom.us/j/42");
        EXPECT_EQ(form.value("user"), credentials.user);
        // Never beyond two minutes after the start.
        EXPECT_LE(sent.first().at + form.value("expire").toDouble(), meeting.start + 120 + 2);
    }

    // Acknowledged on the phone: listed in the state once the receipt is polled.
    pushover.acknowledgeOnPhone(early.id);
    EXPECT_TRUE(eventually(
        [&] {
            // A state request that fails counts as not yet acknowledged, and the wait goes on.
            const auto state = server.state(token);
            return state && state->acknowledged.contains(early.id);
        },
        std::chrono::seconds(20)));

    // Acknowledged on a computer: the phone's repetitions stop by tag.
    ASSERT_TRUE(server.post(token, QStringLiteral("ack"), AckRequest{soon.id}.encode()));
    // The fake notes a tag when the path carries 64 hexadecimal digits, so this also checks the
    // form of the cancel request.
    EXPECT_TRUE(eventually([&] { return pushover.cancelledTags().contains(soon.id); },
                           std::chrono::seconds(5)));

    const auto state = server.state(token);
    ASSERT_TRUE(state);
    // Acknowledging a meeting marks it but leaves it among the events.
    EXPECT_EQ(state->events.size(), 2);
    EXPECT_TRUE(state->acknowledged.contains(soon.id));
    EXPECT_TRUE(state->health.configured);
    EXPECT_TRUE(state->health.scheduler);
    EXPECT_EQ(state->health.delivery, "ok");
    EXPECT_TRUE(state->health.snapshotAge);

    // Nothing of a credential in the log.
    EXPECT_FALSE(server.errors().contains(token.toUtf8()));
    EXPECT_FALSE(server.errors().contains(credentials.user.toUtf8()));
    EXPECT_FALSE(server.errors().contains(credentials.token.toUtf8()));
}

TEST(ServerProcess, RefusesBadRequestsOverTheWire) {
    ServerProcess server(nullptr);
    const QString token = server.createToken(QStringLiteral("laptop"));
    ASSERT_TRUE(server.start());
    const NetworkAccess access = server.access(token);

    // Reduces an answer to one number. Success carries no status here and becomes 200; an HTTP
    // error gives its own status; a timeout or an error without a status gives -1, which matches
    // no case.
    const auto statusOf = [&](const NetworkAccess& with, const QString& path,
                              std::optional<QByteArray> body) {
        auto answer = awaitWithin(Network::serverBytes(with, path, std::move(body)));
        if (!answer || *answer)
            return answer && *answer ? 200 : -1;
        return answer->error().httpStatus().value_or(-1);
    };
    // Differs from the good access in its token alone, so a 401 can have no other cause.
    NetworkAccess stranger = access;
    stranger.serverToken = QString(43, u'x');
    // A case without a body stands for a GET, one with a body for a POST. The oversized body is
    // still well-formed JSON, 20 + 8,000,000 + 2 bytes long, so its size and not its syntax must
    // be what gets it refused.
    const struct {
        const char* what;
        NetworkAccess access;
        QString path;
        std::optional<QByteArray> body;
        int status;
    } cases[] = {
        {"a good state", access, "state", std::nullopt, 200},
        {"an unknown token", stranger, "state", std::nullopt, 401},
        {"an unknown path", access, "status", std::nullopt, 404},
        {"a GET of a POST endpoint", access, "snapshot", std::nullopt, 405},
        {"a body that is not the record", access, "snapshot", QByteArray(R"({"x":1})"), 400},
        {"a body just over the limit", access, "snapshot",
         R"({"events":[],"pad":")" + QByteArray(8'000'000, 'x') + R"("})", 413},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusOf(c.access, c.path, c.body), c.status) << c.what;
    // A body far beyond the limit is cut off while it arrives, with a 413 before the connection
    // closes.
    QSslSocket raw;
    // This bare socket does not know the test's certificate, and the certificate is not what is
    // checked here.
    raw.setPeerVerifyMode(QSslSocket::VerifyNone);
    raw.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
    ASSERT_TRUE(raw.waitForEncrypted(30'000));
    // Written by hand so that the reply can be read while the body is still being sent. The
    // announced length equals 200 chunks of 1,000,000 bytes, the most the loop below sends.
    raw.write("POST /snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
              "Authorization: Bearer " +
              token.toUtf8() + "\r\nContent-Length: 200000000\r\n\r\n");
    const QByteArray chunk(1'000'000, ' ');
    QByteArray reply;
    // Ends early once the server closes the connection, which is the expected course.
    for (int sent = 0; sent < 200 && raw.state() == QAbstractSocket::ConnectedState; ++sent) {
        raw.write(chunk);
        raw.waitForBytesWritten(1000);
        // A timeout of zero takes in what has already arrived without holding up the sending.
        // Reading in each round keeps a 413 that comes before the connection closes.
        raw.waitForReadyRead(0);
        reply += raw.readAll();
    }
    // Catches a reply that arrived after the last round of the loop.
    raw.waitForReadyRead(1000);
    reply += raw.readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 413")) << reply.left(200).toStdString();

    // Still serving, with nothing stored by any of them.
    const auto state = server.state(token);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->events.isEmpty());
    // No snapshot age means that neither the malformed nor the oversized upload was taken for a
    // snapshot.
    EXPECT_FALSE(state->health.snapshotAge);
}

TEST(ServerProcess, TokensOfOneAccountShareAndARevokedOneIsRefusedAtOnce) {
    ServerProcess server(nullptr);
    const QString laptop = server.createToken(QStringLiteral("laptop"), QStringLiteral("ana"));
    const QString desktop = server.createToken(QStringLiteral("desktop"), QStringLiteral("ana"));
    ASSERT_NE(laptop, desktop);
    ASSERT_TRUE(server.start());
    const double now = wallClock();
    ASSERT_TRUE(
        server.post(laptop, QStringLiteral("snapshot"),
                    SnapshotRequest{{meetingAt(now + 7200, QStringLiteral("A"))}}.encode()));
    ASSERT_TRUE(
        server.post(desktop, QStringLiteral("snapshot"),
                    SnapshotRequest{{meetingAt(now + 9000, QStringLiteral("B"))}}.encode()));
    // Each token keeps a snapshot of its own and the account shows their union: the desktop's
    // upload of B does not replace the laptop's A.
    EXPECT_EQ(server.state(laptop)->events.size(), 2);

    const auto listed = server.command({QStringLiteral("token"), QStringLiteral("list")});
    EXPECT_EQ(listed.exitCode, 0);
    // The list has tab-separated columns with the token's name before its account. The token
    // itself must not appear, as the next check shows.
    EXPECT_TRUE(listed.output.contains("laptop\tana"));
    EXPECT_FALSE(listed.output.contains(laptop.toUtf8()));

    // Runs while the server is serving, so the server has to notice the change in the database by
    // its next request, without a restart.
    EXPECT_EQ(
        server
            .command({QStringLiteral("token"), QStringLiteral("revoke"), QStringLiteral("desktop")})
            .exitCode,
        0);
    EXPECT_FALSE(server.state(desktop));
    // The revoked computer's meetings go with it.
    EXPECT_EQ(server.state(laptop)->events.size(), 1);
}

// Killed at random moments while reminders fall due and requests are answered: afterwards no
// reminder went out twice, each one either went out or was being sent at a kill, and everything
// answered with a 2xx is still there.
TEST(ServerProcess, SurvivesKillsAtRandomMoments) {
    // The fake lives in the test's process, so its record of messages outlasts the kills and can
    // reveal a reminder sent twice.
    FakePushover pushover;
    ServerProcess server(&pushover);
    const QString token = server.createToken(QStringLiteral("laptop"));
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.post(token, QStringLiteral("pushover"), credentials.encode()));
    const double now = wallClock();
    QList<Meeting> meetings;
    // Two-minute reminders due every 1.5 s from 3 s on.
    for (int k = 0; k < 8; ++k)
        meetings.append(meetingAt(now + 123 + 1.5 * k, QStringLiteral("Meeting %1").arg(k)));
    ASSERT_TRUE(server.post(token, QStringLiteral("snapshot"), SnapshotRequest{meetings}.encode()));

    QStringList acknowledged;
    // A fixed seed repeats the same sequence of waits in each run, though where a kill lands still
    // depends on real timing.
    QRandomGenerator random(20270104);
    int kills = 0;
    // The last reminder falls due at now + 123 + 10.5 - 120 = now + 13.5, so the kills go on for a
    // few seconds after it.
    while (wallClock() < now + 17) {
        runFor(std::chrono::milliseconds(random.bounded(200, 1500)));
        // An acknowledgment answered just before a kill must survive it.
        const Meeting later = meetingAt(now + 3600 + kills, QStringLiteral("Later %1").arg(kills));
        // An acknowledgment counts only if the server answered it with success; one that failed
        // promises nothing. The ids differ because title and start change with each kill.
        if (server.post(token, QStringLiteral("ack"), AckRequest{later.id}.encode()))
            acknowledged.append(later.id);
        runFor(std::chrono::milliseconds(random.bounded(0, 300)));
        server.kill();
        ++kills;
        ASSERT_TRUE(server.start());
    }
    // Leaves the restarted server time to send what is still due before the results are counted.
    runFor(std::chrono::seconds(3));

    QString problem;
    // A second connection to the running server's database, needed because the state sent to
    // clients does not tell how far a reminder got.
    const auto store = ServerStore::open(server.dataFolder(), &problem);
    ASSERT_TRUE(store) << problem.toStdString();
    int inFlightAtAKill = 0;
    for (const Meeting& meeting : meetings) {
        const int sent = pushover.messagesTagged(meeting.id).size();
        EXPECT_LE(sent, 1) << meeting.title.toStdString();
        if (sent == 0) {
            // A reminder that never arrived is accepted in one case: it was marked as being sent
            // when a kill came. Sending it again could make it arrive twice, so it stays in that
            // state. The 120 picks the two-minute reminder, and `default` is the account of a
            // token created without one.
            EXPECT_EQ(store->reminderState(QStringLiteral("default"), meeting.id, 120),
                      ServerStore::ReminderState::sending)
                << meeting.title.toStdString() << " was neither sent nor being sent";
            ++inFlightAtAKill;
        }
    }
    // Reminders fall due 1.5 s apart, so a kill is expected to interrupt at most one of them.
    EXPECT_LE(inFlightAtAKill, kills);
    const auto state = server.state(token);
    ASSERT_TRUE(state);
    // The `Later` meetings were acknowledged but never uploaded, so they must show up among the
    // acknowledged ids and not among the events.
    EXPECT_EQ(state->events.size(), meetings.size());
    for (const QString& id : acknowledged)
        EXPECT_TRUE(state->acknowledged.contains(id));
    EXPECT_TRUE(state->health.configured);
    std::cout << "kills: " << kills << ", reminders in flight at a kill: " << inFlightAtAKill
              << std::endl;
}

TEST(ServerProcess, ReloadsItsCertificateOnSighup) {
    ServerProcess server(nullptr);
    const QString token = server.createToken(QStringLiteral("laptop"));
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.state(token));
    // Replaces the files and what the client trusts, while the running server keeps the
    // certificate it loaded at its start.
    server.replaceCertificate();
    // The client now pins the new certificate, which the server does not present yet.
    EXPECT_FALSE(server.state(token));
    ::kill(static_cast<pid_t>(server.pid()), SIGHUP);
    // The signal is handled some time after kill() returns, so the log line is awaited before the
    // server is asked again.
    EXPECT_TRUE(eventually([&] { return server.errors().contains("certificate reloaded"); },
                           std::chrono::seconds(10)));
    EXPECT_TRUE(server.state(token));
}

TEST(ServerProcess, StartupProblemsAreOneLineAndANonZeroExit) {
    ServerProcess server(nullptr);
    // Stays open for the whole test, which keeps its port taken when the first case tries to
    // listen there.
    QTcpServer occupied;
    ASSERT_TRUE(occupied.listen(QHostAddress::LocalHost));
    const QString busy = QStringLiteral("127.0.0.1:%1").arg(occupied.serverPort());
    const QString serve = QStringLiteral("serve");
    const QString listen = QStringLiteral("--listen");
    // Exit code 2 goes with arguments that are refused as such, 1 with arguments that are
    // acceptable but fail when used. Port 0 lets the system choose one, so these cases cannot fail
    // on a busy port. The wrong key is the certificate file: readable PEM, but no private key.
    const struct {
        const char* what;
        QStringList arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {"a port in use", {serve, listen, busy}, 1, "cannot listen"},
        {"plain HTTP beyond loopback",
         {serve, listen, QStringLiteral("0.0.0.0:0")},
         2,
         "only a loopback address"},
        {"an unreadable certificate",
         {serve, listen, QStringLiteral("127.0.0.1:0"), QStringLiteral("--certificate"),
          QStringLiteral("/nonexistent.pem"), QStringLiteral("--key"), server.keyPath()},
         1,
         "cannot read a PEM certificate"},
        {"a key that is not one",
         {serve, listen, QStringLiteral("127.0.0.1:0"), QStringLiteral("--certificate"),
          server.certificatePath(), QStringLiteral("--key"), server.certificatePath()},
         1,
         "cannot read a PEM private key"},
        {"a malformed listen address",
         {serve, listen, QStringLiteral("localhost")},
         2,
         "--listen takes ADDRESS:PORT"},
        {"an unknown option",
         {serve, QStringLiteral("--bogus"), QStringLiteral("1")},
         2,
         "unknown option"},
    };
    for (const auto& c : cases) {
        const auto outcome = server.command(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what;
        EXPECT_TRUE(outcome.errors.contains(c.says))
            << c.what << ": " << outcome.errors.toStdString();
    }
    // No folder can be created under /proc, not even by root, so this fails whoever runs the test.
    QProcess unwritable;
    unwritable.start(ServerProcess::program(),
                     {QStringLiteral("token"), QStringLiteral("list"), QStringLiteral("--data"),
                      QStringLiteral("/proc/hourward-server")});
    ASSERT_TRUE(unwritable.waitForFinished(30'000));
    EXPECT_EQ(unwritable.exitCode(), 1);
    EXPECT_TRUE(unwritable.readAllStandardError().contains("cannot create the data folder"));
}

TEST(ServerProcess, SourcesTakeTheirAddressFromStandardInputAndNeverShowIt) {
    ServerProcess server(nullptr);
    const QByteArray address = "https://calendar.example.org/private-4f9a2c/basic.ics\n";
    const auto added =
        server.command({QStringLiteral("source"), QStringLiteral("add"), QStringLiteral("team"),
                        QStringLiteral("--account"), QStringLiteral("ana")},
                       address);
    EXPECT_EQ(added.exitCode, 0) << added.errors.toStdString();
    // The same kind of address without TLS is refused for a host other than this machine.
    EXPECT_EQ(server
                  .command({QStringLiteral("source"), QStringLiteral("add"), QStringLiteral("bad"),
                            QStringLiteral("--account"), QStringLiteral("ana")},
                           "http://calendar.example.org/x.ics\n")
                  .exitCode,
              1);
    const auto listed = server.command({QStringLiteral("source"), QStringLiteral("list")});
    EXPECT_TRUE(listed.output.startsWith("team\tana\t"));
    EXPECT_FALSE(listed.output.contains("private-4f9a2c"));
    EXPECT_FALSE(added.errors.contains("private-4f9a2c"));
    EXPECT_EQ(
        server.command({QStringLiteral("source"), QStringLiteral("remove"), QStringLiteral("team")})
            .exitCode,
        0);
    // An empty list also shows that the refused source `bad` was not stored.
    EXPECT_TRUE(
        server.command({QStringLiteral("source"), QStringLiteral("list")}).output.isEmpty());
}

namespace {

// A calendar feed over plain HTTP on this machine (which feeds may use only here), answering
// every request with `calendar`.
class FeedServer {
public:
    explicit FeedServer(QByteArray calendar) : m_calendar(std::move(calendar)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    // The headers may arrive in pieces. Nothing is answered until the blank line
                    // that ends them is there, and the buffer is then emptied for the next
                    // request.
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    m_request.clear();
                    ++m_fetches;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/calendar\r\n"
                                  "Connection: close\r\nContent-Length: " +
                                  QByteArray::number(m_calendar.size()) + "\r\n\r\n" + m_calendar);
                    // Closes after the pending bytes are written, so the calendar still arrives
                    // whole. The socket deletes itself once disconnected.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // EXPECT, since gtest's fatal assertions cannot be used in a constructor. Without an
        // explicit port the system picks a free one, which address() then reads.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
    }
    [[nodiscard]] QByteArray address() const {
        return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) +
               "/private-4f9a2c/basic.ics";
    }
    [[nodiscard]] int fetches() const { return m_fetches; }

private:
    QTcpServer m_server;
    QByteArray m_calendar;
    QByteArray m_request;
    int m_fetches = 0;
};

// Builds a calendar with one half-hour event. Times are written in UTC and cut to whole seconds,
// so a caller that compares the start later has to pass a whole number. The link in the
// description is what makes it a video meeting.
QByteArray calendarWithMeetingAt(double start) {
    const auto stamp = [](double at) {
        return QDateTime::fromSecsSinceEpoch(qint64(at), Qt::UTC)
            .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
            .toLatin1();
    };
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hourward tests//EN\r\n"
           "BEGIN:VEVENT\r\nUID:team-sync@example.org\r\nDTSTAMP:" +
           stamp(start - 86400) + "\r\nDTSTART:" + stamp(start) +
           "\r\nDTEND:" + stamp(start + 1800) +
           "\r\nSUMMARY:Team sync\r\nDESCRIPTION:Join https://zoom.us/j/987654\r\n"
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

} // namespace

// An account whose computers never upload: the server reads its calendar itself and reminds the
// phone of its video meeting.
TEST(ServerProcess, RemindsOfTheMeetingsOfADirectSource) {
    FakePushover pushover;
    ServerProcess server(&pushover);
    // Rounded down because the calendar holds whole seconds and the start is compared exactly
    // below. The ten-minute reminder is then due between 5 and 6 s from now, after the server has
    // had time to read the feed.
    const double start = std::floor(wallClock()) + 606;
    FeedServer feed(calendarWithMeetingAt(start));
    const QString token = server.createToken(QStringLiteral("laptop"));
    const auto added =
        server.command({QStringLiteral("source"), QStringLiteral("add"), QStringLiteral("team"),
                        QStringLiteral("--account"), QStringLiteral("default")},
                       feed.address() + "\n");
    ASSERT_EQ(added.exitCode, 0) << added.errors.toStdString();
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.post(token, QStringLiteral("pushover"), credentials.encode()));

    std::optional<ServerState> state;
    ASSERT_TRUE(eventually(
        [&] {
            state = server.state(token);
            return state && state->events.size() == 1;
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(state->events.first().title, "Team sync");
    EXPECT_EQ(state->events.first().start, start);
    EXPECT_EQ(state->health.directSources, 1);
    EXPECT_EQ(state->health.sources.value(QStringLiteral("team")), "ok");
    // The event came from the feed alone: no computer has uploaded a snapshot.
    EXPECT_FALSE(state->health.snapshotAge);

    ASSERT_TRUE(
        eventually([&] { return !pushover.messages().isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(pushover.messages().first().form.value("message"), "Team sync");
    // The tag is the event's id, as for uploaded meetings, so acknowledging and cancelling work
    // alike for both.
    EXPECT_EQ(pushover.messages().first().form.value("tags"), state->events.first().id);
    EXPECT_FALSE(server.errors().contains("private-4f9a2c"));
}
