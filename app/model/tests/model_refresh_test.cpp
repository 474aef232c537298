/*
 * Runs the model's refresh against fake calendar sources and a fake user server, and checks what
 * one pass leaves behind. A pass reads Fantastical or, failing that, the calendar store, joins the
 * result with the last read and the server's copy, and uploads the selection if sharing is on.
 * Each test fills the fakes first, because start() already includes the first refresh. Later
 * passes are run with finish(model().refresh()) after changing the fakes, which the fixture and
 * the test share with the model. Time stands still at T0 unless a test advances the clock, so
 * times can be compared exactly.
 */
#include "model_harness.h"

#include "app/model/model_texts.h"
#include "app/sources/fantastical_access.h"
#include "app/sources/source_texts.h"
#include "app/testing/scoped_home.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>

namespace {

using ModelRefresh = ModelTest;

// Shared by several tests because different failures end in this one text: a server that is down,
// a refused upload and a refused acknowledgment.
const QString kUnreachable = QStringLiteral("Server unreachable. Screen alerts remain active; "
                                            "phone backup starts after repeated failures.");

// The source is what matters here. The model treats meetings marked "mac" differently: they are
// not kept among localMeetings(), and the server's copies of them are held back while Fantastical
// can be read.
Meeting fromCalendarStore(const QString& uid, double start) {
    Meeting meeting = videoMeeting(uid, start, QStringLiteral("From the calendar store"));
    meeting.source = QStringLiteral("mac");
    return meeting;
}

// Both sources could be read here, but they are not mixed: neither the store's meeting "m" nor its
// calendar "Home" may show up in the results.
TEST_F(ModelRefresh, FantasticalIsPreferredOverTheCalendarStore) {
    const Meeting fantastical = videoMeeting(QStringLiteral("f"), T0 + 600);
    m_fantastical->snapshot = snapshotOf({fantastical});
    m_calendar->access = true;
    m_calendar->calendarList = {
        CalendarOption{QStringLiteral("local"), QStringLiteral("Home"), QStringLiteral("Local")}};
    m_calendar->eventList = {fromCalendarStore(QStringLiteral("m"), T0 + 700)};
    settings().setExcludedCalendars({QStringLiteral("fantastical:old"), QStringLiteral("local")});
    start();

    EXPECT_EQ(model().calendarEvents(), QList<Meeting>{fantastical});
    EXPECT_EQ(model().calendars(), m_fantastical->snapshot->calendars);
    // The excluded ids are handed over whole and in order, including "local", which belongs to the
    // calendar store and not to Fantastical.
    EXPECT_EQ(m_fantastical->lastExcluded,
              (QStringList{QStringLiteral("fantastical:old"), QStringLiteral("local")}));
    EXPECT_EQ(model().freshCalendarEventCount(), 1);
    EXPECT_EQ(model().lastSuccessfulRead(), T0);
    EXPECT_TRUE(model().fantasticalConnected());
    EXPECT_EQ(model().localMeetings(), QList<Meeting>{fantastical});
    EXPECT_EQ(model().lastRefresh(), T0);
    // refreshAt() stands at the time of the refresh just made, not at the time of a coming one.
    EXPECT_EQ(model().refreshAt(), T0);
}

TEST_F(ModelRefresh, FantasticalStatusTexts) {
    struct Case {
        qint64 skipped;
        double age;
        QString status;
    };
    // The hour is a strict limit: a sync exactly 3600 seconds old still counts as recent, one of
    // 3601 does not. An old sync also outranks skipped records, so the third row does not mention
    // its two.
    const Case cases[] = {
        {0, 0, QStringLiteral("Fantastical connected")},
        {2, 3600, QStringLiteral("Fantastical: 2 records could not be read")},
        {2, 3601,
         QStringLiteral("Fantastical connected. Its last calendar sync is over an hour old.")},
        {0, 3601,
         QStringLiteral("Fantastical connected. Its last calendar sync is over an hour old.")},
    };
    start();
    for (const Case& c : cases) {
        // The clock stays at T0, so a snapshot dated T0 - 3601 is 3601 seconds old. Each row
        // replaces the whole snapshot, which is why the skipped count is set after it.
        m_fantastical->snapshot = snapshotOf({}, T0 - c.age);
        m_fantastical->snapshot->skipped = c.skipped;
        ASSERT_TRUE(finish(model().refresh()));
        EXPECT_EQ(model().fantasticalStatus(), c.status);
    }
}

TEST_F(ModelRefresh, WithoutFantasticalOrCalendarAccessTheLastReadStillCounts) {
    const Meeting earlier = videoMeeting(QStringLiteral("earlier"), T0 + 600);
    m_fantastical->snapshot = snapshotOf({earlier});
    start();

    // The two access errors have texts of their own. A helper process that does not start falls
    // back to the general text, and its own message "no such file" is not shown.
    const std::pair<FantasticalReadFailure, QString> cases[] = {
        {FantasticalReadError::accessDenied, SourceTexts::accessDenied},
        {FantasticalReadError::helperMissing, SourceTexts::helperMissing},
        {FantasticalProcessError{QProcess::FailedToStart, QStringLiteral("no such file")},
         ModelTexts::calendarReadFailed},
    };
    // Without a snapshot the read fails, and the loop chooses the reason. The first refresh has
    // already run by then, so there is an earlier read to fall back on.
    m_fantastical->snapshot.reset();
    for (const auto& [failure, status] : cases) {
        m_fantastical->failure = failure;
        ASSERT_TRUE(finish(model().refresh()));
        EXPECT_FALSE(model().fantasticalConnected());
        // The fresh count covers this pass alone. It drops to 0 while the meeting from the earlier
        // read stays in both lists below.
        EXPECT_EQ(model().freshCalendarEventCount(), 0);
        EXPECT_EQ(model().fantasticalStatus(), status);
        EXPECT_EQ(model().calendarEvents(), QList<Meeting>{earlier});
        EXPECT_EQ(model().meetings(), QList<Meeting>{earlier});
    }
}

TEST_F(ModelRefresh, WithoutFantasticalTheCalendarStoreJoinsTheLastRead) {
    const Meeting earlier = videoMeeting(QStringLiteral("earlier"), T0 + 600);
    m_fantastical->snapshot = snapshotOf({earlier});
    start();

    m_fantastical->snapshot.reset();
    m_calendar->access = true;
    const CalendarOption home{QStringLiteral("local"), QStringLiteral("Home"),
                              QStringLiteral("Local")};
    m_calendar->calendarList = {home};
    const Meeting local = fromCalendarStore(QStringLiteral("m"), T0 + 900);
    m_calendar->eventList = {local};
    // Ten seconds pass so that lastSuccessfulRead() can tell this read, at T0 + 10, from the first
    // one at T0.
    m_clock->advance(10);
    ASSERT_TRUE(finish(model().refresh()));

    // Meetings are joined, but the calendar list is replaced: only "Home" is left. The fresh count
    // is 1 because "earlier" comes from the previous read and only the store's meeting is new.
    EXPECT_EQ(model().calendarEvents(), (QList<Meeting>{earlier, local}));
    EXPECT_EQ(model().freshCalendarEventCount(), 1);
    EXPECT_EQ(model().calendars(), QList<CalendarOption>{home});
    EXPECT_EQ(model().lastSuccessfulRead(), T0 + 10);
    // Only the Fantastical meeting is kept here, though the store's meeting is listed above.
    EXPECT_EQ(model().localMeetings(), QList<Meeting>{earlier}) << "kept for the next run";
}

// Fantastical's failure is news only where it was ever set up: a folder chosen once, or its
// folder at the default place. Elsewhere the calendar store simply is the source, and readable
// folders holding no calendar are no success: the status says where they were looked for.
TEST_F(ModelRefresh, TheCalendarStoreFallbackSaysWhetherFantasticalIsSetUp) {
    // A home of its own keeps a Fantastical folder on the machine running the test from changing
    // the result.
    const ScopedHome home(m_folder.filePath(QStringLiteral("home")));
    m_calendar->access = true;
    m_calendar->placeList = {QStringLiteral("~/.calendars"), QStringLiteral("~/.local/share/khal"),
                             QStringLiteral("~/.local/share/Hourward/calendars")};
    start();
    EXPECT_FALSE(model().fantasticalSetUp());
    EXPECT_EQ(model().calendarPlaces(), m_calendar->placeList);
    // The places appear as the store gives them, tilde included, joined by a comma and a final
    // "and".
    EXPECT_EQ(model().fantasticalStatus().toStdString(),
              "No calendars found. Hourward looked in ~/.calendars, ~/.local/share/khal and "
              "~/.local/share/Hourward/calendars.");

    m_calendar->calendarList = {
        {QStringLiteral("local"), QStringLiteral("Home"), QStringLiteral("Local")}};
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_EQ(model().fantasticalStatus(), ModelTexts::calendarsConnected);

    // An empty folder at the default place is enough to count as set up. The refresh looks for it
    // anew each time, so the same readable calendar now gets a different status.
    ASSERT_TRUE(QDir().mkpath(FantasticalAccess::defaultDirectory(settings())));
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_TRUE(model().fantasticalSetUp());
    EXPECT_EQ(model().fantasticalStatus(), ModelTexts::calendarsFantasticalBlocked);
}

// Before the first read, and while nothing can be read, the status speaks of the user's calendars
// unless Fantastical was set up here.
TEST_F(ModelRefresh, WithoutFantasticalNoStatusNamesIt) {
    const ScopedHome home(m_folder.filePath(QStringLiteral("home")));
    m_calendar->access = false;
    // Only build() is used, because start() would already have run the first refresh and the
    // status before it could no longer be seen.
    build();
    EXPECT_EQ(model().fantasticalStatus(), ModelTexts::readingCalendars);
    // The spy is connected before the event loop gets to run, otherwise the end of the first
    // refresh could be missed and the wait would time out.
    QSignalSpy refreshed(&model(), &AppModel::refreshFinished);
    ASSERT_TRUE(refreshed.wait(30000));
    EXPECT_EQ(model().fantasticalStatus(), ModelTexts::initialStatus);
}

TEST_F(ModelRefresh, WithoutAServerTheSelectionIsTheSchedule) {
    const Meeting video = videoMeeting(QStringLiteral("video"), T0 + 600);
    const Meeting plain = plainMeeting(QStringLiteral("plain"), T0 + 700);
    // This meeting began 121 seconds ago, just over two minutes, and is left out of the events as
    // well as the selection.
    const Meeting past = videoMeeting(QStringLiteral("past"), T0 - 121);
    m_fantastical->snapshot = snapshotOf({plain, video, past});
    start();
    // The snapshot lists "plain" first, yet the result is ordered by start: T0 + 600 before T0 +
    // 700. The plain meeting stays visible as an event but is not selected for alerts.
    EXPECT_EQ(model().calendarEvents(), (QList<Meeting>{video, plain}));
    EXPECT_EQ(model().meetings(), QList<Meeting>{video});
    EXPECT_EQ(model().cloudStatus(), ModelTexts::localOnly);
    EXPECT_FALSE(model().scheduleSynced());
}

TEST_F(ModelRefresh, ASecondRefreshWhileOneRunsChangesNothing) {
    start();
    // While held, the fake does not answer, so the refresh stays open until release(). The spy is
    // created after start() and therefore counts only the reads from here on.
    m_fantastical->held = true;
    QSignalSpy started(m_fantastical, &FakeFantastical::readStarted);
    m_clock->advance(5);
    // The result is not waited for: this refresh cannot end while the answer is held.
    model().refresh();
    ASSERT_TRUE(model().isRefreshing());
    ASSERT_EQ(started.count(), 1);
    const std::optional<double> lastRefresh = model().lastRefresh();

    // The second call ends at once although the first is still waiting. It starts no read of its
    // own and leaves lastRefresh() as it was.
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(model().lastRefresh(), lastRefresh);

    // Connected before release(), so that the end of the first refresh cannot slip by.
    QSignalSpy finished(&model(), &AppModel::refreshFinished);
    m_fantastical->release();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(model().lastRefresh(), T0 + 5);
    EXPECT_FALSE(model().isRefreshing());
}

TEST_F(ModelRefresh, TheServersCopyFillsInWhatThisComputerDidNotRead) {
    const Meeting local = videoMeeting(QStringLiteral("local"), T0 + 600);
    const Meeting phoneOnly = videoMeeting(QStringLiteral("phone"), T0 + 900);
    Meeting fromAMac = videoMeeting(QStringLiteral("mac"), T0 + 1200);
    fromAMac.source = QStringLiteral("mac");
    // Same id, different title: if the server's copy won, the comparisons below would fail on
    // "Stale title".
    Meeting serverCopyOfLocal = local;
    serverCopyOfLocal.title = QStringLiteral("Stale title");
    m_fantastical->snapshot = snapshotOf({local});
    FakeUserServer& server = userServer();
    server.events = {serverCopyOfLocal, phoneOnly, fromAMac};
    start();

    // Meetings are matched by id. The local reading of "local" wins, "phone" is added, and "mac"
    // is held back because Fantastical could be read here.
    EXPECT_EQ(model().calendarEvents(), (QList<Meeting>{local, phoneOnly}));
    EXPECT_EQ(model().meetings(), (QList<Meeting>{local, phoneOnly}));
    // The server's list itself is kept unfiltered, with the stale copy and the Mac's meeting. The
    // later steps without a server draw on it.
    EXPECT_EQ(model().serverMeetings(), server.events);
    EXPECT_EQ(model().serverFailures(), 0);
    EXPECT_EQ(model().cloudStatus(), QStringLiteral("Connected"));
    EXPECT_FALSE(model().scheduleSynced()) << "nothing was uploaded";
    EXPECT_EQ(server.count(QStringLiteral("snapshot")), 0);

    // The server goes away: its last copy stands in, a Mac's meetings only while Fantastical
    // cannot be read here.
    server.down = true;
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_EQ(model().cloudStatus(), kUnreachable);
    EXPECT_EQ(model().meetings(), (QList<Meeting>{local, phoneOnly}));

    // Now both sources fail. "local" comes from the last local read, still with its own title, and
    // the other two from the saved server copy, in order of start.
    m_fantastical->snapshot.reset();
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_EQ(model().meetings(), (QList<Meeting>{local, phoneOnly, fromAMac}));
}

TEST_F(ModelRefresh, UploadsTheSelectionWhenSharingIsOn) {
    const Meeting video = videoMeeting(QStringLiteral("video"), T0 + 600);
    const Meeting plain = plainMeeting(QStringLiteral("plain"), T0 + 700);
    m_fantastical->snapshot = snapshotOf({video, plain});
    FakeUserServer& server = userServer(/*uploadSnapshot=*/true);
    start();
    ASSERT_EQ(server.count(QStringLiteral("snapshot")), 1);
    // The upload carries the selection, not all events: "plain" is read from the calendar but
    // never reaches the server.
    EXPECT_EQ(server.received(QStringLiteral("snapshot")).first(),
              (QJsonObject{{QStringLiteral("events"), Meeting::toJsonArray({video})}}));
    EXPECT_TRUE(model().scheduleSynced());

    // Only the upload is refused. That alone makes the whole pass count as a server failure and
    // takes back the synced state.
    server.failing = {QStringLiteral("snapshot")};
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_FALSE(model().scheduleSynced());
    EXPECT_EQ(model().cloudStatus(), kUnreachable);
    EXPECT_EQ(model().serverFailures(), 1);
}

TEST_F(ModelRefresh, ThreeFailedRefreshesCountUpAndOneSuccessResets) {
    FakeUserServer& server = userServer();
    server.down = true;
    // The first refresh inside start() is already a failure, so the two that follow bring the
    // count to 3.
    start();
    ASSERT_TRUE(finish(model().refresh()));
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_EQ(model().serverFailures(), 3);
    server.down = false;
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_EQ(model().serverFailures(), 0);
}

// Every row of the rule is in the core's table (ServerHealthRule) and every line in the text
// table's test; these rows show the model applying both, the phone backup included.
TEST_F(ModelRefresh, HealthReports) {
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        QString status;
        // True where the report itself calls for the phone backup. The model then sets the failure
        // count to 3 at once, without waiting for three failed refreshes.
        bool backup;
    };
    const Case cases[] = {
        {"healthy", [](QJsonObject&) {}, QStringLiteral("Connected"), false},
        {"no direct sources, no snapshot",
         [](QJsonObject& h) {
             // This row changes only the text: the failure count stays 0 and the schedule still
             // counts as synced.
             h[QStringLiteral("directSources")] = 0;
             h.remove(QStringLiteral("snapshotAge"));
         },
         QStringLiteral("No calendars have reached the scheduler yet"), false},
        {"delivery failing",
         [](QJsonObject& h) {
             h[QStringLiteral("configured")] = false;
             h[QStringLiteral("delivery")] = QStringLiteral("error");
         },
         QStringLiteral("Phone delivery needs attention. Local phone backup enabled."), true},
    };
    FakeUserServer& server = userServer(/*uploadSnapshot=*/true);
    start();
    for (const Case& c : cases) {
        // Each row starts from a fresh healthy report, so keys changed or removed by the row
        // before do not carry over.
        server.health = FakeUserServer::healthyReport();
        c.change(server.health);
        ASSERT_TRUE(finish(model().refresh()));
        EXPECT_EQ(model().cloudStatus(), c.status) << c.name;
        EXPECT_EQ(model().serverFailures(), c.backup ? 3 : 0) << c.name;
        EXPECT_EQ(model().scheduleSynced(), !c.backup) << c.name;
    }
}

TEST_F(ModelRefresh, PendingAcknowledgmentsGoOutInTurnUntilOneFails) {
    const QStringList pending{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")};
    settings().setPendingAcks(pending);
    FakeUserServer& server = userServer();
    // The second acknowledgment sent is refused.
    server.http().respond([&server, inner = 0](const RecordedRequest& request) mutable {
        const QByteArray target = request.target;
        // The counter moves only for "/ack", because the right side is not evaluated for other
        // targets. The first acknowledgment passes, the second gets a 500.
        if (target == "/ack" && ++inner == 2)
            return TestResponse::json(QByteArray("{}"), 500);
        // The state still offers an acknowledgment from the phone. Its absence from the records
        // below therefore shows that the model did not take it.
        if (target == "/state")
            return TestResponse::json(QJsonDocument(QJsonObject{
                {QStringLiteral("events"), QJsonArray()},
                {QStringLiteral("acknowledged"), QJsonArray{QStringLiteral("phone-ack")}},
                {QStringLiteral("health"), FakeUserServer::healthyReport()}}));
        Q_UNUSED(server)
        return TestResponse::json(QByteArray("{\"ok\":true}"));
    });
    start();

    // The model holds pending acknowledgments as a set, so the order of sending is not fixed and
    // the server is asked which went first. Two of three arrive, the refused one included, and the
    // third is not tried. If "a2" went first, "a1" and "a3" stay pending.
    const QStringList sent = server.acknowledgedIDs();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(model().pendingAcks(),
              (QSet<QString>{pending.begin(), pending.end()} - QSet<QString>{sent.first()}));
    const QStringList stored = settings().pendingAcks();
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()), model().pendingAcks());
    EXPECT_EQ(model().cloudStatus(), kUnreachable);
    EXPECT_EQ(model().serverFailures(), 1);
    EXPECT_FALSE(model().records().contains(QStringLiteral("phone-ack")))
        << "the phone's acknowledgments are taken only once every pending one went out";
}

TEST_F(ModelRefresh, AcknowledgmentsMadeOnThePhoneAreTakenOver) {
    const Meeting meeting = videoMeeting(QStringLiteral("video"), T0 + 600);
    m_fantastical->snapshot = snapshotOf({meeting});
    FakeUserServer& server = userServer();
    // The list names one meeting that is known here and one id that belongs to no meeting. Both
    // become records, with nothing but the acknowledged flag set.
    server.acknowledged = {meeting.id, QStringLiteral("unknown")};
    start();
    AlertRecord acknowledged;
    acknowledged.acknowledged = true;
    EXPECT_EQ(model().records().value(meeting.id), acknowledged);
    EXPECT_EQ(model().records().value(QStringLiteral("unknown")), acknowledged);
    // An acknowledged meeting needs no more alerts, so it leaves the scheduled list and the status
    // counts 0.
    EXPECT_TRUE(model().scheduledMeetings().isEmpty());
    EXPECT_EQ(model().status(), QStringLiteral("0 meetings scheduled for alerts"));
}

TEST_F(ModelRefresh, ConnectingTheCalendarAsksThenRefreshes) {
    m_calendar->grantOnRequest = false;
    start();
    const double before = *model().lastRefresh();
    // The clock moves so that a refresh after the refusal shows as a later lastRefresh(). Being
    // refused does not stop the refresh.
    m_clock->advance(3);
    ASSERT_TRUE(finish(model().connectCalendar()));
    EXPECT_FALSE(model().calendarAccess());
    EXPECT_EQ(model().notice(), ModelTexts::accessOff);
    EXPECT_GT(*model().lastRefresh(), before);

    // The notice from the refusal is cleared by hand, so that an empty one at the end shows that a
    // granted request adds none.
    model().setNotice({});
    m_calendar->grantOnRequest = true;
    ASSERT_TRUE(finish(model().connectCalendar()));
    EXPECT_TRUE(model().calendarAccess());
    EXPECT_TRUE(model().notice().isEmpty());
}

} // namespace
