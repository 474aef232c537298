/*
 * Checks how the user's edits to the schedule (adding, deleting and switching meetings) reach
 * memory, the keyring, the settings, the phone and the server. An accepted edit changes the
 * model's lists, raises the schedule revision, is saved and ends in a refresh. Manual meetings are
 * stored as JSON in the keyring, while the on and off choices go to the settings. The fakes and
 * any older stored data have to be prepared before start(), which begins reading them.
 */
#include "model_harness.h"

#include "app/model/model_texts.h"

#include <QJsonDocument>
#include <QSettings>

namespace {

using ModelSchedule = ModelTest;

// Fourteen days in seconds, 14 * 86'400. A start one second beyond this distance from now is
// refused.
constexpr double kFortnight = 1'209'600;

// Reads back what the model wrote to the keyring. A missing entry and unreadable JSON both give an
// empty list, so tests that must know whether anything was written look at the secret's key
// instead.
QList<Meeting> storedManualMeetings(const SecretValues& secrets) {
    const QJsonDocument document =
        QJsonDocument::fromJson(secrets.values.value(QStringLiteral("manual-meetings")).toUtf8());
    return Meeting::listFromJson(document.array()).value_or(QList<Meeting>{});
}

// Puts an older copy of the list where settings().manualMeetings() finds it. The list is empty
// because the tests only ask whether the copy is still there.
void storeLegacyManualMeetings() {
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Hourward"),
                  QStringLiteral("Hourward"));
    raw.setValue(QStringLiteral("manualMeetings"), QByteArray("[]"));
    // Written out at once, so that the model's own QSettings object can see the value.
    raw.sync();
}

TEST_F(ModelSchedule, InputOutsideTheLimitsChangesNothing) {
    storeLegacyManualMeetings();
    start();
    // Three different reasons to refuse: a title of blanks only, a link with a user name in it,
    // and a start beyond fourteen days. All three calls still finish normally.
    ASSERT_TRUE(finish(model().addMeeting(QStringLiteral("   "), T0 + 60, 30, QString())));
    ASSERT_TRUE(finish(model().addMeeting(QStringLiteral("Call"), T0 + 60, 30,
                                          QStringLiteral("https://me@zoom.us/j/1"))));
    ASSERT_TRUE(
        finish(model().addMeeting(QStringLiteral("Call"), T0 + kFortnight + 1, 30, QString())));
    EXPECT_TRUE(model().manualMeetings().isEmpty());
    EXPECT_EQ(model().scheduleRevision(), 0);
    EXPECT_FALSE(m_secrets->values.contains(QStringLiteral("manual-meetings")));
    // The older copy is still there because nothing was saved: it is removed only along with a
    // successful write to the keyring.
    EXPECT_TRUE(settings().manualMeetings().has_value());
    EXPECT_TRUE(model().notice().isEmpty());
}

TEST_F(ModelSchedule, AnAddedMeetingIsStoredAndScheduled) {
    storeLegacyManualMeetings();
    start();
    // One second passes so that lastRefresh() at T0 + 1 proves that adding a meeting ends in a
    // refresh.
    m_clock->advance(1);
    ASSERT_TRUE(
        finish(model().addMeeting(QStringLiteral("  Dentist\n"), T0 + 3600, 45, QString())));
    ASSERT_EQ(model().manualMeetings().size(), 1);
    const Meeting added = model().manualMeetings().first();
    EXPECT_EQ(added.id.size(), 64);
    // The blanks and the line break around the title are trimmed off.
    EXPECT_EQ(added.title, QStringLiteral("Dentist"));
    EXPECT_EQ(added.start, T0 + 3600);
    // The length is given in minutes: 45 * 60 = 2700 seconds after the start.
    EXPECT_EQ(added.end, T0 + 3600 + 45 * 60);
    EXPECT_EQ(added.calendar, QStringLiteral("Added by you"));
    EXPECT_FALSE(added.joinURL.has_value());
    EXPECT_EQ(added.source, QStringLiteral("manual"));
    EXPECT_FALSE(added.cancelled || added.allDay);

    EXPECT_EQ(storedManualMeetings(*m_secrets), QList<Meeting>{added});
    EXPECT_FALSE(settings().manualMeetings().has_value()) << "the older copy is gone";
    EXPECT_EQ(model().calendarEvents(), QList<Meeting>{added});
    EXPECT_EQ(model().scheduledMeetings(), QList<Meeting>{added});
    EXPECT_EQ(model().scheduleRevision(), 1);
    EXPECT_EQ(model().lastRefresh(), T0 + 1);
    EXPECT_TRUE(model().notice().isEmpty()) << "no server: nothing to sync";

    // Title, start and length match the first meeting, yet this one is kept as a second entry with
    // an id of its own.
    ASSERT_TRUE(finish(model().addMeeting(QStringLiteral("Dentist"), T0 + 3600, 45,
                                          QStringLiteral("https://zoom.us/j/42"))));
    ASSERT_EQ(model().manualMeetings().size(), 2);
    EXPECT_NE(model().manualMeetings()[1].id, added.id);
    EXPECT_EQ(model().manualMeetings()[1].joinURL, QStringLiteral("https://zoom.us/j/42"));
}

// The stored list arrives after the start (a keyring prompting for its password); a meeting
// added meanwhile neither overwrites it nor is lost.
TEST_F(ModelSchedule, MeetingsAddedBeforeTheKeyringAnswersJoinTheStoredOnes) {
    const Meeting stored{QStringLiteral("stored"),
                         QStringLiteral("Stored"),
                         T0 + 7200,
                         T0 + 9000,
                         ModelTexts::addedCalendar,
                         std::nullopt,
                         QStringLiteral("manual"),
                         false,
                         false};
    const QByteArray storedList =
        QJsonDocument(Meeting::toJsonArray({stored})).toJson(QJsonDocument::Compact);
    m_secrets->values.insert(QStringLiteral("manual-meetings"), QString::fromUtf8(storedList));
    // Set before start(), because the model asks the keyring for its list while starting.
    m_secrets->holdReads = true;
    start();

    // The new meeting lives only in memory for now. Writing at this point would replace a stored
    // list the model has not seen yet.
    ASSERT_TRUE(finish(model().addMeeting(QStringLiteral("Call"), T0 + 600, 30, QString())));
    ASSERT_EQ(model().manualMeetings().size(), 1);
    EXPECT_EQ(storedManualMeetings(*m_secrets), QList<Meeting>{stored}) << "not overwritten";

    m_secrets->holdReads = false;
    // The answer comes in through the event loop, so the test waits for the joined list.
    ASSERT_TRUE(eventually([&] { return model().manualMeetings().size() == 2; }));
    // Stored meetings come first and the added one last, even though "Stored" starts later (T0 +
    // 7200 against T0 + 600). The joined list is then written back to the keyring.
    EXPECT_EQ(model().manualMeetings().first(), stored);
    EXPECT_EQ(model().manualMeetings().last().title, QStringLiteral("Call"));
    EXPECT_EQ(storedManualMeetings(*m_secrets), model().manualMeetings());
    ASSERT_TRUE(tickAt(T0 + 1));
    ASSERT_TRUE(eventually([&] { return model().scheduledMeetings().size() == 2; }));
}

TEST_F(ModelSchedule, AKeyringThatRefusesIsReportedAndTheRestIsStillSaved) {
    storeLegacyManualMeetings();
    m_secrets->refuseWrites = true;
    start();
    ASSERT_TRUE(finish(model().addMeeting(QStringLiteral("Call"), T0 + 600, 30, QString())));
    EXPECT_EQ(model().notice(), ModelTexts::keyringFailed);
    EXPECT_EQ(model().manualMeetings().size(), 1) << "kept in memory";
    // With the write refused, the older copy may be the only one on disk, so it must stay. The
    // choices do not depend on the keyring and are saved all the same.
    EXPECT_TRUE(settings().manualMeetings().has_value());
    EXPECT_TRUE(settings().meetingChoices().has_value());
}

TEST_F(ModelSchedule, SwitchingAMeetingOffAndOnAgain) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    const Meeting other = videoMeeting(QStringLiteral("other"), begins + 600);
    m_fantastical->snapshot = snapshotOf({meeting, other});
    FakePushover& phone = pushover();
    start();
    // A minute before the start, at T0 + 240, both the screen alert and the phone message are due.
    // "other" begins at T0 + 900 and stays quiet.
    ASSERT_TRUE(tickAt(begins - 60));
    // Sending to the phone may end after the tick does, so the record is waited for.
    ASSERT_TRUE(eventually([&] { return model().records().value(meeting.id).phoneSent; }));
    ASSERT_EQ(model().overlay().eventID(), meeting.id);

    // Switching off has to undo an alert already under way: the overlay closes, and the phone
    // messages are cancelled by a tag equal to the meeting's id.
    ASSERT_TRUE(finish(model().setScheduled(meeting, false)));
    EXPECT_FALSE(model().overlay().eventID().has_value());
    EXPECT_EQ(model().meetings(), QList<Meeting>{other});
    EXPECT_TRUE(model().records().value(meeting.id).phoneSent) << "the record is kept";
    EXPECT_TRUE(phone.paths("POST").contains(
        QStringLiteral("/1/receipts/cancel_by_tag/%1.json").arg(meeting.id)));
    EXPECT_EQ(QJsonDocument::fromJson(settings().meetingChoices().value_or(QByteArray())).object(),
              (QJsonObject{{meeting.id, false}}));
    EXPECT_EQ(model().scheduleRevision(), 1);

    ASSERT_TRUE(finish(model().setScheduled(meeting, true)));
    // Switching on again replaces the kept record with a blank one. With phoneSent still set, the
    // meeting would count as already handled on the phone.
    EXPECT_EQ(model().records().value(meeting.id), AlertRecord());
    EXPECT_EQ(model().meetings(), (QList<Meeting>{meeting, other}));
    EXPECT_EQ(model().scheduleRevision(), 2);
    ASSERT_TRUE(tickAt(begins - 59));
    EXPECT_EQ(model().overlay().eventID(), meeting.id) << "alerts again";
}

TEST_F(ModelSchedule, DeletingOnlyRemovesManualMeetings) {
    const Meeting calendarMeeting = videoMeeting(QStringLiteral("cal"), T0 + 600);
    m_fantastical->snapshot = snapshotOf({calendarMeeting});
    start();
    // A meeting from a calendar is ignored here: it stays in the list and the revision does not
    // move.
    ASSERT_TRUE(finish(model().deleteManualMeeting(calendarMeeting)));
    EXPECT_EQ(model().scheduleRevision(), 0);
    EXPECT_EQ(model().meetings(), QList<Meeting>{calendarMeeting});

    ASSERT_TRUE(finish(model().addMeeting(QStringLiteral("Call"), T0 + 900, 30, QString())));
    const Meeting added = model().manualMeetings().first();
    ASSERT_TRUE(model().calendarEvents().contains(added));
    ASSERT_TRUE(finish(model().deleteManualMeeting(added)));
    EXPECT_TRUE(model().manualMeetings().isEmpty());
    EXPECT_FALSE(model().calendarEvents().contains(added));
    EXPECT_FALSE(model().meetings().contains(added));
    EXPECT_TRUE(storedManualMeetings(*m_secrets).isEmpty());
    // The fallback is true, so a missing entry would fail the check: the choice must really be
    // stored as false.
    EXPECT_EQ(model().selectionOverrides().value(added.id, true), false) << "the choice stays";
}

TEST_F(ModelSchedule, WithAServerButNoSharingEveryEditEndsUnsynced) {
    const Meeting meeting = videoMeeting(QStringLiteral("m"), T0 + 600);
    m_fantastical->snapshot = snapshotOf({meeting});
    userServer(/*uploadSnapshot=*/false);
    start();
    ASSERT_TRUE(finish(model().addMeeting(QStringLiteral("Call"), T0 + 900, 30, QString())));
    // The edit itself is saved. The notice only says that the server does not know of it, with a
    // different text for adding and for choosing.
    EXPECT_EQ(model().notice(), ModelTexts::addedNotSynced);
    ASSERT_TRUE(finish(model().setScheduled(meeting, false)));
    EXPECT_EQ(model().notice(), ModelTexts::choiceNotSynced);
}

TEST_F(ModelSchedule, AnEditDuringAnUploadLeavesTheScheduleUnsynced) {
    const Meeting meeting = videoMeeting(QStringLiteral("m"), T0 + 600);
    m_fantastical->snapshot = snapshotOf({meeting});
    FakeUserServer& server = userServer(/*uploadSnapshot=*/true);
    start();
    ASSERT_TRUE(model().scheduleSynced());

    // The user switches the meeting off while the schedule is on its way to the server.
    bool edited = false;
    // Connected after start(), so the first upload does not set it off. The flag limits the edit
    // to one upload, because the edit's own refresh uploads again.
    QObject::connect(&server.http(), &HttpsTestServer::requestReceived, &model(), [&] {
        if (!edited && server.http().requests().last().target == "/snapshot") {
            edited = true;
            model().setScheduled(meeting, false);
        }
    });
    std::optional<std::pair<bool, double>> endOfUploadRun;
    QObject::connect(&model(), &AppModel::refreshFinished, &model(), [&] {
        // Keeps only the first refresh to end after the edit. Later ones, the edit's own included,
        // must not overwrite what it left behind.
        if (edited && !endOfUploadRun)
            endOfUploadRun = {model().scheduleSynced(), model().refreshAt()};
    });
    // Forty seconds are enough for the tick to find a refresh due and upload again.
    m_clock->advance(40);
    ASSERT_TRUE(finish(model().tick()));
    ASSERT_TRUE(edited);
    ASSERT_TRUE(endOfUploadRun.has_value());
    EXPECT_FALSE(endOfUploadRun->first);
    EXPECT_EQ(endOfUploadRun->second, AppModel::distantPast) << "the next tick refreshes at once";
    // The upload on its way still carried the meeting, so its success says nothing about the
    // changed selection and must not mark the schedule as synced.
    EXPECT_EQ(server.received(QStringLiteral("snapshot")).last(),
              (QJsonObject{{QStringLiteral("events"), Meeting::toJsonArray({meeting})}}));

    // The edit's own refresh brings the server up to date.
    ASSERT_TRUE(eventually([&] { return model().scheduleSynced(); }));
    // The follow-up upload is an empty list: the only meeting has been switched off, and the
    // server has to hear that too.
    EXPECT_EQ(server.received(QStringLiteral("snapshot")).last(),
              (QJsonObject{{QStringLiteral("events"), QJsonArray()}}));
    EXPECT_EQ(model().refreshAt(), T0 + 40);
}

TEST_F(ModelSchedule, APreviewModelListsAnAddedMeetingAtOnce) {
    start(/*preview=*/true);
    ASSERT_TRUE(finish(model().addMeeting(QStringLiteral("Call"), T0 + 600, 30, QString())));
    // The preview's own sample meeting and the added one.
    EXPECT_EQ(model().meetings().size(), 2);
    EXPECT_EQ(model().calendarEvents().size(), 1);
    // A preview leaves no trace: nothing goes to the keyring and Fantastical is not read.
    EXPECT_FALSE(m_secrets->values.contains(QStringLiteral("manual-meetings")));
    EXPECT_EQ(m_fantastical->reads, 0);
}

} // namespace
