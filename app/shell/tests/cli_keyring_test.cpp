// The modes that need credentials, run as the built program against a real keyring (a private
// GNOME Keyring, see scripts/with-keyring), the shipped calendar cache reader on a generated
// cache, and a real HTTPS server on 127.0.0.1 pinned by its certificate.

#include "agendafetch/tests/cache_fixture.h"
#include "app/keyring/secrets.h"
#include "app/platform/settings.h"
#include "app/sources/source_texts.h"
#include "core/meeting.h"
#include "https_test_server.h"
#include "net/server_replies.h"
#include "shell_sandbox.h"
#include "test_certificates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// The one line that every row of the failure table expects last on standard output, whatever went
// wrong. Pinning it whole means added detail, such as a status code or an address, fails the test.
const QString kConnectionFailed = QStringLiteral(
    "Connection verification failed. No credentials or calendar content were logged.");
const QString kNoCache = SourceTexts::databaseUnavailable;
// At 40 characters this is long enough for the program to use; the TokenTooShort row shows that 31
// characters stop it before any request.
const QString kServerToken = QStringLiteral("server-token-0123456789-abcdefghijklmnop");

// An unset variable reads as an empty string, so a plain run outside the wrapper script answers
// false here.
bool insidePrivateSession() {
    return qEnvironmentVariable("XDG_CONFIG_HOME").contains(QStringLiteral("hourward-keyring."));
}

// Test and program work on the same keyring: values written here with Secrets::set are read by the
// started program, and what the program stores is read back with Secrets::get. Stored values
// outlast a single test, so each test first sets the accounts it depends on.
class KeyringTest : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(insidePrivateSession())
            << "run under scripts/with-keyring: these tests write the keyring";
    }

    ShellSandbox m_sandbox{ShellSandbox::Bus::shared};
};

// ---- --set-secret ----

struct SecretRow {
    // Becomes the last part of the GoogleTest name, so it must be unique within the table and hold
    // only letters, digits and underscores.
    const char* name;
    QString account;
    // The exact bytes given to the program on standard input, including any line ends.
    QByteArray input;
    // The text expected in the keyring afterwards. A null string compares equal to an empty one,
    // so QString() stands for a cleared value.
    QString stored;
};

// Test names and failure messages show the row's name.
void PrintTo(const SecretRow& row, std::ostream* out) {
    *out << row.name;
}

class SetSecret : public KeyringTest, public testing::WithParamInterface<SecretRow> {};

// The account first gets another value, so a row that expects an empty result proves that the old
// secret was replaced, not merely that none was ever stored.
TEST_P(SetSecret, StoresStandardInputAndPrintsNothing) {
    const SecretRow& row = GetParam();
    ASSERT_TRUE(Secrets::set(row.account, QStringLiteral("earlier value")).ok());
    const ProgramRun run = m_sandbox.run({"--set-secret", row.account}, row.input);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, QByteArray());
    EXPECT_EQ(Secrets::get(row.account), row.stored);
    // Each byte array contains the empty one, so the search would report a leak for the rows that
    // store nothing.
    if (!row.stored.isEmpty()) {
        EXPECT_FALSE(run.errors.contains(row.stored.toUtf8()));
    }
}

// White space goes at both ends only: space, tab, carriage return and line feeds around the token
// vanish, while "two words" keeps its inner space. Input that is not UTF-8 clears the account
// instead of storing a damaged text. In that row the literal is split before "def" because a hex
// escape takes all hex digits that follow it, so "\xfedef" would be read as one oversized
// character.
INSTANTIATE_TEST_SUITE_P(
    Accounts, SetSecret,
    testing::Values(SecretRow{"TrimmedToken", "server-token",
                              " \t" + kServerToken.toUtf8() + " \r\n\n", kServerToken},
                    SecretRow{"PushoverUser", "pushover-user", "uQtUzps8ERwqOcw7LxavEq31vbRSgU\n",
                              "uQiRzpo4DXghDmr9QzzfQu27cmVRsG"},
                    SecretRow{"PushoverToken", "pushover-token", "azOMEYwIR7bIfO3TECIUxSUdeFssGl",
                              "azOMEYwIR7bIfO3TECIUxSUdeFssGl"},
                    SecretRow{"InnerSpacesKept", "server-token", "two words\n", "two words"},
                    SecretRow{"NonAscii", "server-token", "pässwörd–🔑\n",
                              QStringLiteral("pässwörd–🔑")},
                    SecretRow{"NotUtf8StoresEmpty", "server-token",
                              "abc\xff\xfe"
                              "def\n",
                              QString()},
                    SecretRow{"EmptyInputClears", "pushover-token", "", QString()}),
    [](const testing::TestParamInfo<SecretRow>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

// The account name alone decides the refusal: it ends with status 2, not 0, and the value stored
// beforehand must still be there.
TEST_F(KeyringTest, SetSecretRefusesOtherNamesWithoutReadingInput) {
    ASSERT_TRUE(Secrets::set(QStringLiteral("manual-meetings"), QStringLiteral("[]")).ok());
    // Standard input stays open: a program that read it would wait until the time limit.
    const ProgramRun run = m_sandbox.run({"--set-secret", "manual-meetings"}, std::nullopt);
    // This is the proof that input was not read, as a waiting program would be stopped at the time
    // limit and not count as finished.
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, QByteArray());
    EXPECT_EQ(Secrets::get(QStringLiteral("manual-meetings")), QStringLiteral("[]"));
}

// ---- --verify-connections and --sync-now ----

double wholeSecondsFromNow(double seconds) {
    // Whole seconds are exact in a double, so a start time can pass through the cache and JSON and
    // still compare equal to the expected meeting.
    return std::floor(static_cast<double>(QDateTime::currentSecsSinceEpoch())) + seconds;
}

// Builds the meeting that the program is expected to derive from a cache record with the same uid
// and start. The id is computed from both, so a changed start needs a new call, not an edited
// field. The end is fixed at 30 minutes (1800 seconds), and the calendar is "Work". The identity
// is dereferenced unchecked, so uid and start must be ones it accepts.
Meeting fantasticalMeeting(const QString& uid, const QString& title, double start,
                           std::optional<QString> link) {
    return Meeting{*Meeting::identity(uid, start),
                   title,
                   start,
                   start + 1800,
                   QStringLiteral("Work"),
                   std::move(link),
                   QStringLiteral("fantastical"),
                   false,
                   false};
}

// Everything but the two flags reports a good state, so only they can turn the program's verdict
// to unhealthy.
QJsonObject health(bool scheduler, bool configured) {
    return QJsonObject{{"configured", configured},
                       {"sources", QJsonObject{{"mac", "ok"}}},
                       {"delivery", "ok"},
                       {"scheduler", scheduler},
                       {"directSources", 0}};
}

// Produces the body of a /state reply. With three events the starts lie one, two and three hours
// ahead, each with its own uid and therefore its own id. Zero events gives an empty array, which
// still decodes.
QByteArray state(int events, bool scheduler, bool configured) {
    QJsonArray meetings;
    for (int i = 0; i < events; ++i) {
        Meeting meeting =
            fantasticalMeeting(QStringLiteral("server-%1").arg(i), QStringLiteral("Server meeting"),
                               wholeSecondsFromNow(3600 * (i + 1)), std::nullopt);
        meetings.append(meeting.toJson());
    }
    // The three members belong together: the StateDoesNotDecode row leaves out only "health", and
    // the program rejects that reply.
    return QJsonDocument(QJsonObject{{"events", meetings},
                                     {"acknowledged", QJsonArray{}},
                                     {"health", health(scheduler, configured)}})
        .toJson(QJsonDocument::Compact);
}

// Members are public so the rows of the failure table can arrange their case.
class ConnectionCheck : public KeyringTest {
public:
    // Arranges a case where everything works except that the cache folder is still empty. Tests
    // then call writeCache and change the one thing they are about.
    void SetUp() override {
        KeyringTest::SetUp();
        // The program takes its pinned certificate from this file. The CertificateNotPinned row
        // deletes it, and then no request reaches the server.
        m_sandbox.writeFile(m_sandbox.config() + "/Hourward/hourward-server.cer",
                            m_certificate.der());
        m_cacheFolder = m_sandbox.root() + QStringLiteral("/Fantastical Database");
        ASSERT_TRUE(QDir().mkpath(m_cacheFolder));
        m_sandbox.configure([&](Settings& settings) {
            settings.setServerURL(m_server.url().toString());
            // The bookmark is simply the folder's path as UTF-8 bytes.
            settings.setFantasticalFolderBookmark(m_cacheFolder.toUtf8());
        });
        ASSERT_TRUE(Secrets::set(QStringLiteral("server-token"), kServerToken).ok());
        // Clears what an earlier test may have left in the keyring; a leftover meeting would
        // change the number of selected meetings.
        ASSERT_TRUE(Secrets::set(QStringLiteral("manual-meetings"), QString()).ok());
        respondWithState(state(3, true, true));
    }

    // Sets the reply for /state only. Any other target, such as the upload to /snapshot, gets a
    // plain success, so the status given here never makes an upload fail. A later call replaces
    // the reply arranged in SetUp.
    void respondWithState(const QByteArray& body, int status = 200) {
        // Body and status are captured by value because the handler runs after this function has
        // returned.
        m_server.respond([body, status](const RecordedRequest& request) {
            if (request.target == "/state")
                return TestResponse::json(body, status);
            return TestResponse::json(QByteArray(R"({"ok":true})"));
        });
    }

    // A cache with a video meeting and an ordinary one, in the granted folder; with `home`, also a
    // second calendar holding a video meeting of its own.
    void writeCache(bool home = false) {
        m_video = fantasticalMeeting("video", "Design review", wholeSecondsFromNow(3600),
                                     QStringLiteral("https://zoom.us/j/123456"));
        m_plain = fantasticalMeeting("plain", "Lunch", wholeSecondsFromNow(7200), std::nullopt);
        namespace cache = agendafetch::testing;
        // A local object, so the fixture is destroyed when this function returns, before a test
        // starts the program on the folder.
        cache::CacheFixture database(
            (m_cacheFolder + QStringLiteral("/Fantastical-8.fcdata")).toStdString());
        database.add_calendar("work", "Work");
        database.add_item(cache::plain_item(
            cache::meeting_record("video", m_video.title.toStdString(), m_video.start, m_video.end,
                                  "Join: https://zoom.us/j/123456")));
        database.add_item(cache::plain_item(
            cache::meeting_record("plain", m_plain.title.toStdString(), m_plain.start, m_plain.end,
                                  "At the usual place")));
        if (home) {
            // Starts 90 minutes from now, between the other two. Its video link would make it a
            // selected meeting if its calendar were not excluded.
            const double start = wholeSecondsFromNow(5400);
            database.add_calendar("home", "Home");
            database.add_item(cache::plain_item(
                cache::meeting_record("family", "Family call", start, start + 1800,
                                      "Join: https://meet.google.com/abc-defg-hij"),
                "home"));
        }
    }

    // Looks for the token in both streams, since a message on standard error would reveal it just
    // as well as one on standard output.
    void expectNoSecretIn(const ProgramRun& run) const {
        EXPECT_FALSE(run.output.contains(kServerToken.toUtf8()));
        EXPECT_FALSE(run.errors.contains(kServerToken.toUtf8()));
    }

    // Must stay above the server: members are initialised in the order of declaration, and the
    // server takes its certificate and key from this one.
    TestCertificate m_certificate = TestCertificates::selfSigned({QStringLiteral("hourward.test")});
    HttpsTestServer m_server{{m_certificate.certificate}, m_certificate.key};
    QString m_cacheFolder;
    // This meeting and the next are filled by writeCache and hold no usable values before that
    // call.
    Meeting m_video;
    Meeting m_plain;
};

// Matches the cache without the second calendar, or with that calendar excluded: the video meeting
// and the ordinary one, both readable.
const QString kFantasticalLine =
    QStringLiteral("Fantastical: 2 timed occurrences, 0 skipped records.");

// A check only reads: exactly one request arrives, a GET for /state, and no snapshot is uploaded.
// The three events in the line come from the server's reply, the two occurrences from the cache.
TEST_F(ConnectionCheck, VerifyReadsTheCacheAndTheServersState) {
    writeCache();
    const ProgramRun run = m_sandbox.run({"--verify-connections"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines(),
              (QStringList{kFantasticalLine,
                           "Server: 3 events, scheduler running, Pushover configured."}));
    // Stops the test when the count is wrong, because first() must not be called on an empty list.
    ASSERT_EQ(m_server.requests().size(), 1);
    const RecordedRequest& request = m_server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/state");
    // The complete token goes out in the header, while the check below makes sure it shows up in
    // neither output stream.
    EXPECT_EQ(request.header("Authorization"), "Bearer " + kServerToken.toUtf8());
    expectNoSecretIn(run);
}

// One unhealthy answer of the server and the line the program should print for it.
struct HealthRow {
    const char* name;
    bool scheduler;
    bool configured;
    QString line;
};

// Test names and failure messages show the row's name.
void PrintTo(const HealthRow& row, std::ostream* out) {
    *out << row.name;
}

class ServerHealthStatus : public ConnectionCheck, public testing::WithParamInterface<HealthRow> {};

// Status 7 separates a server that answered but is not ready from a failed connection, which ends
// with 6. The reply decodes, so the server line is still printed.
TEST_P(ServerHealthStatus, AnUnhealthyServerEndsWithSeven) {
    const HealthRow& row = GetParam();
    writeCache();
    respondWithState(state(0, row.scheduler, row.configured));
    const ProgramRun run = m_sandbox.run({"--verify-connections"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 7);
    EXPECT_EQ(run.lines(), (QStringList{kFantasticalLine, row.line}));
}

// Three of the four flag combinations. The fourth, running and configured, is the healthy case in
// VerifyReadsTheCacheAndTheServersState and ends with status 0.
INSTANTIATE_TEST_SUITE_P(
    Health, ServerHealthStatus,
    testing::Values(HealthRow{"SchedulerStopped", false, true,
                              "Server: 0 events, scheduler stopped, Pushover configured."},
                    HealthRow{"PushoverMissing", true, false,
                              "Server: 0 events, scheduler running, Pushover missing."},
                    HealthRow{"Both", false, false,
                              "Server: 0 events, scheduler stopped, Pushover missing."}),
    [](const testing::TestParamInfo<HealthRow>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

// Follows five meetings through the selection: two from the cache and three added by hand. The
// video meeting gives way to its copy, the cancelled one is left out, the added call is switched
// off, and the ordinary one is switched on. That leaves the copy and the lunch, hence "2 selected
// meetings".
TEST_F(ConnectionCheck, SyncUploadsTheSelectedScheduleBeforeReadingTheState) {
    writeCache();
    // Added by hand: one of its own, one cancelled, and a copy of the video meeting under a
    // smaller id, which deduplication keeps instead of the calendar's.
    const Meeting manual{QString(64, u'b'),
                         QStringLiteral("Call the bank"),
                         m_video.start + 600,
                         m_video.start + 900,
                         QStringLiteral(""),
                         std::nullopt,
                         QStringLiteral("manual"),
                         false,
                         false};
    Meeting cancelled = manual;
    cancelled.id = QString(64, u'c');
    cancelled.title = QStringLiteral("Cancelled");
    cancelled.cancelled = true;
    // Same start and link as the calendar's meeting, with a title that differs only in letter case
    // and outer spaces. That difference must not prevent the two from being seen as one.
    Meeting copy = m_video;
    copy.id = QString(64, u'0');
    copy.title = QStringLiteral("  DESIGN review ");
    copy.source = QStringLiteral("manual");
    ASSERT_TRUE(
        Secrets::set(QStringLiteral("manual-meetings"),
                     QString::fromUtf8(
                         QJsonDocument(Meeting::toJsonArray({manual, cancelled, copy})).toJson()))
            .ok());
    // The user switched the ordinary meeting on and the added meeting off.
    m_sandbox.configure([&](Settings& settings) {
        // Choices are a JSON object from meeting id to true or false. The copy has no entry, so it
        // is selected by default, as a meeting with a video link.
        settings.setMeetingChoices(
            QJsonDocument(QJsonObject{{m_plain.id, true}, {manual.id, false}}).toJson());
    });

    // Given together, the two modes still make one run with one upload and one reading of the
    // state.
    const ProgramRun run = m_sandbox.run({"--verify-connections", "--sync-now"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines(),
              (QStringList{kFantasticalLine, "Alert schedule: 2 selected meetings synced.",
                           "Server: 3 events, scheduler running, Pushover configured."}));
    ASSERT_EQ(m_server.requests().size(), 2);
    const RecordedRequest& upload = m_server.requests().at(0);
    EXPECT_EQ(upload.method, "POST");
    EXPECT_EQ(upload.target, "/snapshot");
    // The order matters: the state is read after the upload, so the printed server line describes
    // the server once it has the new schedule.
    EXPECT_EQ(m_server.requests().at(1).target, "/state");

    const QJsonDocument body = QJsonDocument::fromJson(upload.body);
    ASSERT_TRUE(body.isObject()) << upload.body.toStdString();
    // Pins the upload to a single member, so nothing else about the user's calendar or settings
    // can slip into it.
    EXPECT_EQ(body.object().keys(), QStringList{"events"});
    const std::optional<QList<Meeting>> events =
        Meeting::listFromJson(body.object().value("events"));
    ASSERT_TRUE(events);
    // The list is ordered, with the copy one hour ahead before the lunch two hours ahead. The
    // copy's title must arrive unchanged, outer spaces included, so the normal form used for
    // comparing is not what gets sent.
    EXPECT_EQ(*events, (QList<Meeting>{copy, m_plain}));
    expectNoSecretIn(run);
}

// The choice for the ordinary meeting is the number 1, not true, and the added list holds an
// object without a meeting's fields. Both are ignored and the run succeeds: had 1 counted as true,
// two meetings would be synced instead of one.
TEST_F(ConnectionCheck, ChoicesThatDoNotDecodeCountAsNone) {
    writeCache();
    m_sandbox.configure([&](Settings& settings) {
        settings.setMeetingChoices(QByteArray(R"({")") + m_plain.id.toUtf8() + R"(": 1})");
    });
    ASSERT_TRUE(Secrets::set(QStringLiteral("manual-meetings"), QStringLiteral("[{}]")).ok());
    const ProgramRun run = m_sandbox.run({"--sync-now"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    // value(1) gives an empty string when there are too few lines, so short output fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(run.lines().value(1), QStringLiteral("Alert schedule: 1 selected meetings synced."));
    ASSERT_FALSE(m_server.requests().isEmpty());
    const QJsonDocument body = QJsonDocument::fromJson(m_server.requests().first().body);
    EXPECT_EQ(Meeting::listFromJson(body.object().value("events")), QList<Meeting>{m_video});
}

// The cache holds three meetings here, yet the Fantastical line still says 2, so exclusion comes
// before counting as well as before selection. The excluded key joins the source and the
// calendar's id: "fantastical:home".
TEST_F(ConnectionCheck, LeavesOutTheCalendarsTheUserExcluded) {
    writeCache(true);
    m_sandbox.configure([](Settings& settings) {
        settings.setExcludedCalendars({QStringLiteral("fantastical:home")});
    });
    const ProgramRun run = m_sandbox.run({"--sync-now"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines(),
              (QStringList{kFantasticalLine, "Alert schedule: 1 selected meetings synced.",
                           "Server: 3 events, scheduler running, Pushover configured."}));
    ASSERT_FALSE(m_server.requests().isEmpty());
    const QJsonDocument body = QJsonDocument::fromJson(m_server.requests().first().body);
    EXPECT_EQ(Meeting::listFromJson(body.object().value("events")), QList<Meeting>{m_video});
}

// Reading the cache comes first in both modes. When it fails, the run ends with status 6 and its
// own line instead of the general connection message.
TEST_F(ConnectionCheck, AFantasticalFailureStopsBeforeTheServer) {
    // The granted folder holds no cache.
    for (const char* mode : {"--verify-connections", "--sync-now"}) {
        const ProgramRun run = m_sandbox.run({mode});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 6) << mode;
        EXPECT_EQ(run.lines(), QStringList{kNoCache}) << mode;
    }
    // Counts connections, not requests, so even a handshake without a request would be noticed.
    EXPECT_EQ(m_server.connections(), 0);
}

// One way to fail after the cache was read. The two lists record how far the program got before it
// gave up.
struct FailureRow {
    const char* name;
    QStringList arguments;
    // Runs after the normal setup and changes one thing. It receives the test object so that a row
    // can alter the server's replies, and the sandbox for settings and files.
    std::function<void(ConnectionCheck&, ShellSandbox&)> arrange;
    // Requests the server received, by target.
    QList<QByteArray> targets;
    // Lines printed after Fantastical's and before the failure.
    QStringList progress;
};

// Test names and failure messages show the row's name.
void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.name;
}

class ConnectionFailure : public ConnectionCheck, public testing::WithParamInterface<FailureRow> {};

// The cache is written before the row's change, so each row starts from a working setup and prints
// the Fantastical line first. An empty target list proves that the program gave up before sending
// a request.
TEST_P(ConnectionFailure, PrintsOneFixedLineWithoutDetail) {
    const FailureRow& row = GetParam();
    writeCache();
    row.arrange(*this, m_sandbox);
    const ProgramRun run = m_sandbox.run(row.arguments);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.lines(),
              QStringList{kFantasticalLine} + row.progress + QStringList{kConnectionFailed});
    QList<QByteArray> targets;
    for (const RecordedRequest& request : m_server.requests())
        targets.append(request.target);
    EXPECT_EQ(targets, row.targets);
    expectNoSecretIn(run);
}

// Rows with no targets fail on local checks or the certificate, and the others on a server reply.
// StateFailsAfterUpload is the only row with a progress line: the upload succeeded and was
// reported before the state failed to parse.
INSTANTIATE_TEST_SUITE_P(
    Failures, ConnectionFailure,
    testing::Values(
        FailureRow{"NoServerAddress",
                   {"--verify-connections"},
                   [](ConnectionCheck&, ShellSandbox& sandbox) {
                       sandbox.configure([](Settings& settings) { settings.setServerURL(""); });
                   },
                   {},
                   {}},
        FailureRow{"PlainHttpAddress",
                   {"--verify-connections"},
                   [](ConnectionCheck&, ShellSandbox& sandbox) {
                       sandbox.configure([](Settings& settings) {
                           // An address without TLS is refused, so the bearer token is not sent in
                           // the clear.
                           settings.setServerURL("http://127.0.0.1:9/");
                       });
                   },
                   {},
                   {}},
        FailureRow{"TokenTooShort",
                   {"--verify-connections"},
                   [](ConnectionCheck&, ShellSandbox&) {
                       ASSERT_TRUE(Secrets::set("server-token", QString(31, u't')).ok());
                   },
                   {},
                   {}},
        FailureRow{"ServerRefuses",
                   {"--verify-connections"},
                   [](ConnectionCheck& check, ShellSandbox&) {
                       // The body would decode as a healthy state, so the status 500 alone has to
                       // cause the failure.
                       check.respondWithState(state(1, true, true), 500);
                   },
                   {"/state"},
                   {}},
        FailureRow{"StateDoesNotDecode",
                   {"--verify-connections"},
                   [](ConnectionCheck& check, ShellSandbox&) {
                       check.respondWithState(R"({"events":[],"acknowledged":[]})");
                   },
                   {"/state"},
                   {}},
        FailureRow{"CertificateNotPinned",
                   {"--verify-connections"},
                   [](ConnectionCheck&, ShellSandbox& sandbox) {
                       ASSERT_TRUE(
                           QFile::remove(sandbox.config() + "/Hourward/hourward-server.cer"));
                   },
                   {},
                   {}},
        FailureRow{"UploadRefused",
                   {"--sync-now"},
                   [](ConnectionCheck& check, ShellSandbox&) {
                       // This reply applies to every target, but only /snapshot is requested: a
                       // refused upload ends the run before the state is read.
                       check.m_server.respondWith(TestResponse::json(QByteArray("{}"), 403));
                   },
                   {"/snapshot"},
                   {}},
        FailureRow{"ManualMeetingsUnreadable",
                   {"--sync-now"},
                   [](ConnectionCheck&, ShellSandbox&) {
                       // Stored by another program as bytes that are not text.
                       QProcess store;
                       store.start(QStringLiteral("secret-tool"),
                                   {"store", "--label=Hourward", "service", "dev.hourward.Hourward",
                                    "account", "manual-meetings"});
                       ASSERT_TRUE(store.waitForStarted());
                       store.write("\xff\xfe[");
                       // secret-tool reads the secret until its input ends, so without this it
                       // would keep waiting.
                       store.closeWriteChannel();
                       ASSERT_TRUE(store.waitForFinished());
                       ASSERT_EQ(store.exitCode(), 0);
                       // Confirms the starting point: the stored item is reported as unknown, not
                       // as missing. The program must then stop without uploading, since treating
                       // it as an empty list would send a schedule that lacks the user's own
                       // meetings.
                       ASSERT_EQ(Secrets::read(QStringLiteral("manual-meetings")),
                                 SecretAnswer::unknown());
                   },
                   {},
                   {}},
        FailureRow{
            "StateFailsAfterUpload",
            {"--sync-now"},
            [](ConnectionCheck& check, ShellSandbox&) { check.respondWithState("not json"); },
            {"/snapshot", "/state"},
            {"Alert schedule: 1 selected meetings synced."}}),
    [](const testing::TestParamInfo<FailureRow>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

} // namespace
