/*
 * Exercises the acknowledgment ledger by itself, then the state a model loads, keeps, saves and
 * reports. The ledger tests call encode, decode and pruned directly, with no model. The others
 * share one fixture, and whatever the model should find (ledger file, settings, keyring values,
 * fake calendar data) must be put in place before build() or start(), since the model loads it
 * then. Ticks at chosen times bring up alerts, the captured panel callbacks play the user's
 * answers, and the results are read from the model, the fakes and the ledger file.
 */
#include "model_harness.h"

#include "app/model/acknowledgment_ledger.h"
#include "app/model/model_texts.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {

using Records = AcknowledgmentLedger::Records;

// Times here are in seconds. Ages written as multiples of this sit clearly to one side of the
// 2,592,000-second pruning limit: 31 days is 2,678,400 seconds, one day is 86,400.
constexpr double kDay = 86'400;

// Leaves every other field at its default, so a pruning result can depend only on the time shown.
AlertRecord shownRecord(double shownAt) {
    AlertRecord record;
    record.shownAt = shownAt;
    return record;
}

// A file that cannot be opened and one that cannot be decoded both come back as an empty ledger.
// Callers must therefore check the size or a record to prove that a save really happened.
Records readLedger(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return AcknowledgmentLedger::decode(file.readAll()).value_or(Records{});
}

// ---- The ledger's format and pruning ----

TEST(AcknowledgmentLedger, RoundTripsRecordsWithAndWithoutReceipt) {
    // The first record moves every field it sets away from its default and the second keeps them
    // all, so a field lost on either side of the trip shows up, and so does a missing receipt that
    // comes back as a present one.
    AlertRecord withReceipt;
    withReceipt.acknowledged = true;
    withReceipt.snoozedUntil = 12.5;
    withReceipt.shownAt = 10;
    withReceipt.phoneSent = true;
    withReceipt.receipt = QStringLiteral("abc");
    const Records records{{QStringLiteral("a"), withReceipt}, {QStringLiteral("b"), AlertRecord()}};
    // decode returns an optional, so this comparison also fails if the encoded bytes are refused.
    EXPECT_EQ(AcknowledgmentLedger::decode(AcknowledgmentLedger::encode(records)), records);
}

TEST(AcknowledgmentLedger, RefusesAnythingButAnObjectOfRecords) {
    // In order: text that is not JSON, a list at the top, a value that is not a record, a record
    // with fields missing, and no bytes at all.
    for (const QByteArray& bad :
         {QByteArray("not json"), QByteArray("[]"), QByteArray("{\"a\": 1}"),
          QByteArray("{\"a\": {\"acknowledged\": true}}"), QByteArray("")}) {
        EXPECT_FALSE(AcknowledgmentLedger::decode(bad).has_value()) << bad.constData();
    }
    // An empty object is a valid ledger with no records. It must stay distinct from a refusal,
    // because a ledger that does not decode is moved aside and reported to the user.
    EXPECT_EQ(AcknowledgmentLedger::decode("{}"), Records{});
}

TEST(AcknowledgmentLedger, PrunesOnlyAboveTwoThousandRecords) {
    const double now = T0;
    Records records;
    // 700 shown 31 days ago, 700 yesterday, 601 never: 2001 in all.
    for (int i = 0; i < 2001; ++i) {
        // Keys 0 to 699 are past the age limit, 700 to 1399 are recent, and 1400 to 2000 carry 0,
        // meaning never shown.
        const double shownAt = i < 700 ? now - 31 * kDay : i < 1400 ? now - kDay : 0;
        records.insert(QString::number(i), shownRecord(shownAt));
    }
    const Records pruned = AcknowledgmentLedger::pruned(records, now);
    // 2001 less the 700 old ones. The 601 records with time 0 must survive, although 0 read as a
    // plain time would be far older than the limit.
    EXPECT_EQ(pruned.size(), 1301);
    // Keys are the loop indexes, so a survivor below 700 would be one of the old records.
    for (auto it = pruned.begin(); it != pruned.end(); ++it)
        EXPECT_GE(it.key().toInt(), 700);

    // This leaves exactly 2000 records, 699 of them still too old. Nothing is dropped, because age
    // counts only once the ledger exceeds 2000.
    records.remove(QStringLiteral("0"));
    EXPECT_EQ(AcknowledgmentLedger::pruned(records, now), records);
}

TEST(AcknowledgmentLedger, ARecordShownExactlyThirtyDaysAgoIsDropped) {
    const double now = T0;
    Records records;
    // 1999 fillers plus the two records below make 2001, the smallest size at which pruning
    // happens. With one filler fewer neither record would be dropped.
    for (int i = 0; i < 1999; ++i)
        records.insert(QString::number(i), AlertRecord());
    // 2,592,000 is 30 times 86,400. The limit itself counts as too old, while a record one second
    // younger is kept.
    records.insert(QStringLiteral("exactly"), shownRecord(now - 2'592'000));
    records.insert(QStringLiteral("a second later"), shownRecord(now - 2'592'000 + 1));
    const Records pruned = AcknowledgmentLedger::pruned(records, now);
    EXPECT_FALSE(pruned.contains(QStringLiteral("exactly")));
    EXPECT_TRUE(pruned.contains(QStringLiteral("a second later")));
    // Only one of the 2001 goes; the fillers were never shown and stay whatever the size.
    EXPECT_EQ(pruned.size(), 2000);
}

// ---- Construction and persistence ----

using ModelState = ModelTest;

// Each kind of saved state lives in its own place: acknowledgments in the ledger file, choices and
// pending acknowledgments in the settings, added meetings in the keyring. All are written before
// start(), so the values checked below can only have been loaded.
TEST_F(ModelState, StartsFromWhatWasSaved) {
    AlertRecord acknowledged;
    acknowledged.acknowledged = true;
    writeLedger(AcknowledgmentLedger::encode({{QStringLiteral("met"), acknowledged}}));
    settings().setMeetingChoices(R"({"abc": false, "def": true})");
    settings().setPendingAcks({QStringLiteral("p1"), QStringLiteral("p2")});
    const Meeting added = plainMeeting(QStringLiteral("added"), T0 + 3600);
    m_secrets->values.insert(
        QStringLiteral("manual-meetings"),
        QString::fromUtf8(QJsonDocument(Meeting::toJsonArray({added})).toJson()));
    start();

    EXPECT_EQ(model().records().value(QStringLiteral("met")), acknowledged);
    EXPECT_EQ(model().selectionOverrides(), (QHash<QString, bool>{{QStringLiteral("abc"), false},
                                                                  {QStringLiteral("def"), true}}));
    EXPECT_EQ(model().pendingAcks(), (QSet<QString>{QStringLiteral("p1"), QStringLiteral("p2")}));
    EXPECT_EQ(model().manualMeetings(), QList<Meeting>{added});
    EXPECT_EQ(model().ledgerPath(), ledgerPath());
}

TEST_F(ModelState, InitialValuesBeforeAnythingIsRead) {
    // Uses build() and not start(), so these are the values a window would show before the first
    // refresh has run.
    build();
    EXPECT_EQ(model().status(), QStringLiteral("Connect your calendars to begin."));
    EXPECT_EQ(model().fantasticalStatus(), ModelTexts::readingCalendars);
    EXPECT_EQ(model().cloudStatus(), QStringLiteral("Not connected"));
    EXPECT_FALSE(model().lastRefresh().has_value());
    EXPECT_EQ(model().refreshAt(), AppModel::distantPast);
    EXPECT_EQ(model().receiptAt(), AppModel::distantPast);
    EXPECT_EQ(model().scheduleRevision(), 0);
    EXPECT_FALSE(model().isRefreshing()) << "the first refresh starts from the event loop";
}

TEST_F(ModelState, TheLedgerSurvivesARestart) {
    // At T0 + 1 this meeting is 49 seconds away, inside the last minute, so that tick brings up
    // its alert.
    const Meeting meeting = videoMeeting(QStringLiteral("standup"), T0 + 50);
    m_fantastical->snapshot = snapshotOf({meeting});
    start();
    ASSERT_TRUE(tickAt(T0 + 1));
    // The callback exists only once the alert has been presented; calling an empty one would throw
    // instead of failing the test cleanly.
    ASSERT_TRUE(m_panels->acknowledge);
    m_panels->acknowledge();
    ASSERT_TRUE(eventually([&] { return model().records().value(meeting.id).acknowledged; }));
    const Records before = model().records();
    restart();
    // Building without starting is enough, as the ledger is read during construction. No refresh
    // has run that could have filled the records some other way.
    build();
    EXPECT_EQ(model().records(), before);
}

// A ledger that cannot be decoded is moved aside with the time and the user is told, since its
// loss may repeat phone alerts already sent; the model starts empty and saves afresh.
TEST_F(ModelState, ACorruptLedgerIsKeptAsideAndReported) {
    // One sample for each way of failing: broken JSON, the wrong kind of top level, and a record
    // that is not an object.
    const QByteArray corrupt[] = {"{ this is not json", "[1, 2]", R"({"standup": 5})"};
    for (const QByteArray& stored : corrupt) {
        SCOPED_TRACE(stored.constData());
        // The folder is shared by all three passes, and the check below expects exactly one file
        // set aside, so those of earlier passes have to go first.
        for (const QString& old : QDir(QFileInfo(ledgerPath()).path())
                                      .entryList({QStringLiteral("*.corrupt-*")}, QDir::Files))
            QFile::remove(QFileInfo(ledgerPath()).dir().filePath(old));
        writeLedger(stored);
        const Meeting meeting = videoMeeting(QStringLiteral("standup"), T0 + 50);
        m_fantastical->snapshot = snapshotOf({meeting});
        start();
        EXPECT_TRUE(model().records().isEmpty());
        const QDir folder = QFileInfo(ledgerPath()).dir();
        const QStringList aside =
            folder.entryList({QFileInfo(ledgerPath()).fileName() + QStringLiteral(".corrupt-*")});
        ASSERT_EQ(aside.size(), 1);
        // The suffix holds a time in the ISO 8601 style, with T between date and time and Z for
        // UTC.
        EXPECT_TRUE(aside[0].contains(QStringLiteral("T")) && aside[0].endsWith(QLatin1Char('Z')));
        EXPECT_EQ(model().notice(), ModelTexts::ledgerKeptAside(aside[0]));
        QFile kept(folder.filePath(aside[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The bytes set aside must equal what was stored, so nothing the user had is lost by
        // starting afresh.
        EXPECT_EQ(kept.readAll(), stored);

        ASSERT_TRUE(tickAt(T0 + 1)); // shows the alert, which saves
        // A new ledger now stands at the original path and holds just the alert shown by this
        // tick.
        const Records saved = readLedger(ledgerPath());
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved.value(meeting.id).shownAt, T0 + 1);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(ledgerPath()).constData(), &status), 0);
        // The mask removes the file type bits and leaves the permissions. 0600 lets only the owner
        // read and write the ledger.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        restart();
    }
}

TEST_F(ModelState, SavingALargeLedgerDropsRecordsShownLongAgo) {
    Records records;
    // Ten records are 40 days old and 1991 are one day old, 2001 in all, so the ledger is one
    // record over the size at which pruning begins.
    for (int i = 0; i < 2001; ++i)
        records.insert(QString::number(i), shownRecord(i < 10 ? T0 - 40 * kDay : T0 - kDay));
    writeLedger(AcknowledgmentLedger::encode(records));
    start();
    EXPECT_EQ(model().records().size(), 2001) << "loading never prunes";
    model().save();
    // Pruning on save changes the model's own records as well as the file: 2001 less 10 leaves
    // 1991 in both, so memory and disk agree afterwards.
    EXPECT_EQ(model().records().size(), 1991);
    EXPECT_EQ(readLedger(ledgerPath()).size(), 1991);
}

TEST_F(ModelState, StoredValuesThatDoNotDecodeAreIgnored) {
    // Both stored values are well-formed JSON with the wrong contents: a choice that is text where
    // a boolean belongs, and a meeting without its required fields.
    settings().setMeetingChoices(R"({"abc": "yes"})");
    m_secrets->values.insert(QStringLiteral("manual-meetings"), QStringLiteral("[{\"id\": 1}]"));
    const Meeting legacy = plainMeeting(QStringLiteral("legacy"), T0 + 3600);
    // Writes the older entry straight into the native settings store, under the organization and
    // application name the model's settings use.
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Hourward"),
                  QStringLiteral("Hourward"));
    raw.setValue(QStringLiteral("manualMeetings"),
                 QJsonDocument(Meeting::toJsonArray({legacy})).toJson());
    // Pushes the value to permanent storage before the model starts and looks for it.
    raw.sync();
    start();
    EXPECT_TRUE(model().selectionOverrides().isEmpty());
    EXPECT_EQ(model().manualMeetings(), QList<Meeting>{legacy})
        << "the older settings copy stands in for an unreadable keyring item";
    EXPECT_TRUE(settings().manualMeetings().has_value()) << "not removed at start";
}

// Both copies are readable and hold different meetings, so the result shows which is preferred and
// that the two are not merged.
TEST_F(ModelState, TheKeyringCopyOfManualMeetingsWinsOverTheOlderOne) {
    const Meeting kept = plainMeeting(QStringLiteral("kept"), T0 + 3600);
    m_secrets->values.insert(
        QStringLiteral("manual-meetings"),
        QString::fromUtf8(QJsonDocument(Meeting::toJsonArray({kept})).toJson()));
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Hourward"),
                  QStringLiteral("Hourward"));
    raw.setValue(QStringLiteral("manualMeetings"),
                 QJsonDocument(Meeting::toJsonArray({plainMeeting(QStringLiteral("old"), T0 + 60)}))
                     .toJson());
    raw.sync();
    start();
    EXPECT_EQ(model().manualMeetings(), QList<Meeting>{kept});
}

TEST_F(ModelState, AnyServerAddressTextCountsAsConfigured) {
    build();
    // A single space already counts, so the text is neither trimmed nor parsed as an address; only
    // an empty one means no server.
    const std::pair<QString, bool> cases[] = {{QString(), false},
                                              {QStringLiteral(" "), true},
                                              {QStringLiteral("https://a.example/"), true}};
    for (const auto& [url, configured] : cases) {
        // The model was built before the loop, so each answer must come from the current setting
        // and not from a value remembered at construction.
        settings().setServerURL(url);
        EXPECT_EQ(model().serverConfigured(), configured) << url.toStdString();
    }
}

TEST_F(ModelState, ScheduledMeansSelectedAndNotAcknowledged) {
    // One meeting for each outcome: selected and open, not selected by default, and selected but
    // already acknowledged in the ledger.
    const Meeting video = videoMeeting(QStringLiteral("video"), T0 + 600);
    const Meeting plain = plainMeeting(QStringLiteral("plain"), T0 + 700);
    const Meeting done = videoMeeting(QStringLiteral("done"), T0 + 800);
    AlertRecord acknowledged;
    acknowledged.acknowledged = true;
    writeLedger(AcknowledgmentLedger::encode({{done.id, acknowledged}}));
    m_fantastical->snapshot = snapshotOf({video, plain, done});
    start();
    // Acknowledging takes a meeting out of the schedule but not out of this list. The plain one
    // appears in neither, and the status line counts only the scheduled one.
    EXPECT_EQ(model().meetings(), (QList<Meeting>{video, done}));
    EXPECT_EQ(model().scheduledMeetings(), QList<Meeting>{video});
    EXPECT_TRUE(model().isScheduled(video.id));
    EXPECT_FALSE(model().isScheduled(plain.id));
    EXPECT_FALSE(model().isScheduled(done.id));
    EXPECT_EQ(model().status(), QStringLiteral("1 meeting scheduled for alerts"));
}

TEST_F(ModelState, APreviewModelIsStatic) {
    start(/*preview=*/true);
    ASSERT_EQ(model().meetings().size(), 1);
    const Meeting sample = model().meetings().first();
    EXPECT_EQ(sample.id, QStringLiteral("preview"));
    EXPECT_EQ(sample.title, QStringLiteral("Product planning with the team"));
    EXPECT_EQ(sample.start, T0 + 60);
    EXPECT_EQ(sample.end, T0 + 1860);
    EXPECT_EQ(sample.calendar, QStringLiteral("Work"));
    EXPECT_TRUE(Meeting::findJoinURL(sample.joinURL.value_or(QString())).has_value());
    EXPECT_EQ(model().status(),
              QStringLiteral("Preview only. No calendar changes or phone alerts."));

    // Snoozing, acknowledging and refreshing would normally save the ledger or read calendars. On
    // a preview they must still finish, yet leave no trace.
    model().snooze(sample);
    ASSERT_TRUE(finish(model().acknowledge(sample.id)));
    ASSERT_TRUE(finish(model().refresh()));
    // Lets work still queued run, so a read started late would be counted below.
    idle();
    EXPECT_EQ(m_fantastical->reads, 0);
    EXPECT_FALSE(model().lastRefresh().has_value());
    EXPECT_FALSE(QFile::exists(ledgerPath()));
}

// The state the pictures of the screens show: connected and read, with a link-less meeting that
// is listed among the calendar events but never alerts.
TEST_F(ModelState, ThePicturesStateKeepsALinklessMeetingOutOfTheSchedule) {
    // The nullopt is the join link. Without one the meeting is not selected for alerts, which is
    // why it shows up among the calendar events but not in meetings().
    const Meeting planning{QStringLiteral("preview-2"),
                           QStringLiteral("Weekly planning"),
                           T0 + 7200,
                           T0 + 9000,
                           QStringLiteral("Work"),
                           std::nullopt,
                           QStringLiteral("mac"),
                           false,
                           false};
    const QList<CalendarOption> calendars{
        {QStringLiteral("preview-work"), QStringLiteral("Work"), QStringLiteral("Work account")}};
    start(/*preview=*/true);
    model().showSyntheticState(calendars, planning);

    // The preview's own sample plus the meeting passed in, which is appended last.
    ASSERT_EQ(model().calendarEvents().size(), 2);
    EXPECT_EQ(model().calendarEvents().last(), planning);
    EXPECT_EQ(model().freshCalendarEventCount(), 2);
    ASSERT_EQ(model().meetings().size(), 1);
    EXPECT_EQ(model().meetings().first().id, QStringLiteral("preview"));
    EXPECT_EQ(model().calendars(), calendars);
    // The pictures show the calendars most desktops have; Fantastical is not among them.
    EXPECT_FALSE(model().fantasticalConnected());
    EXPECT_TRUE(model().calendarAccess());
    EXPECT_EQ(model().fantasticalStatus(), ModelTexts::calendarsConnected);
    EXPECT_EQ(model().cloudStatus(), QStringLiteral("Connected"));
    EXPECT_EQ(model().lastRefresh(), T0);
    EXPECT_EQ(model().lastSuccessfulRead(), T0);
    EXPECT_TRUE(model().scheduleSynced());
}

// A model that reads the user's calendars is never dressed up for pictures.
TEST_F(ModelState, OnlyAPreviewModelTakesThePicturesState) {
    // Started without the preview flag, so the call below must change nothing: neither the meeting
    // nor a connected state may appear.
    start();
    model().showSyntheticState({}, videoMeeting(QStringLiteral("extra"), T0 + 600));
    EXPECT_TRUE(model().calendarEvents().isEmpty());
    EXPECT_FALSE(model().fantasticalConnected());
}

TEST_F(ModelState, AnUnwritableFolderIsReportedOnEverySaveAndTheModelCarriesOn) {
    const Meeting meeting = videoMeeting(QStringLiteral("standup"), T0 + 50);
    m_fantastical->snapshot = snapshotOf({meeting});
    // The parent folder does not exist, so every write of the ledger fails. The path has to be set
    // before start(), when the model takes its services.
    services.ledgerPath = m_folder.filePath(QStringLiteral("missing-folder/acknowledgments.json"));
    start();
    ASSERT_TRUE(tickAt(T0 + 1));
    EXPECT_EQ(model().notice(),
              QStringLiteral("Cannot save acknowledgments. Check disk space and app permissions."));
    // The record stays in memory although it could not be written, so the running model still
    // knows the alert was shown.
    EXPECT_EQ(model().records().value(meeting.id).shownAt, T0 + 1);

    // Clears the first report, so the notice checked next can only come from the save that
    // snoozing causes.
    model().setNotice({});
    ASSERT_TRUE(m_panels->snooze);
    m_panels->snooze();
    EXPECT_EQ(model().notice(),
              QStringLiteral("Cannot save acknowledgments. Check disk space and app permissions."));
    EXPECT_GT(model().records().value(meeting.id).snoozedUntil, T0 + 1);
}

TEST_F(ModelState, StartAtLogin) {
    struct Case {
        bool installed;
        bool accepts;
        QString notice;
        int registrations;
    };
    // An entry already installed is reported without registering again. Otherwise there is exactly
    // one attempt, and its outcome picks the notice.
    const Case cases[] = {
        {true, true,
         QStringLiteral(
             "Hourward is already configured to start at login and restart after a crash."),
         0},
        {false, true, QStringLiteral("Hourward will start when you log in."), 1},
        {false, false, ModelTexts::loginRefused, 1},
    };
    build();
    for (const Case& c : cases) {
        m_login->installed = c.installed;
        m_login->accepts = c.accepts;
        // The same fake serves every case, so the count must start from zero each time.
        m_login->registrations = 0;
        model().enableLogin();
        EXPECT_EQ(model().notice(), c.notice);
        EXPECT_EQ(m_login->registrations, c.registrations);
    }
}

// The switch shows what holds, and turns starting at login off as well as on.
TEST_F(ModelState, StartAtLoginIsASwitchThatShowsTheRealState) {
    build();
    QSignalSpy changed(&model(), &AppModel::startsAtLoginChanged);
    EXPECT_FALSE(model().startsAtLogin());
    model().setStartsAtLogin(true);
    EXPECT_TRUE(model().startsAtLogin());
    EXPECT_EQ(m_login->registrations, 1);
    model().setStartsAtLogin(false);
    EXPECT_FALSE(model().startsAtLogin());
    // One signal for turning it on and one for turning it off.
    EXPECT_EQ(changed.size(), 2);

    // A refusal leaves the switch as it was and says so.
    m_login->accepts = false;
    model().setStartsAtLogin(true);
    EXPECT_FALSE(model().startsAtLogin());
    EXPECT_EQ(model().notice(), ModelTexts::loginRefused);
    // The fake still refuses, now with an entry in place, so it is the removal that fails. That
    // has a notice of its own, different from the one for a refused setup.
    m_login->installed = true;
    model().setStartsAtLogin(false);
    EXPECT_EQ(model().notice(), ModelTexts::loginNotRemoved);
}

} // namespace
