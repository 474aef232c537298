/*
 * Runs the whole model against fakes for the clock, calendars, alert panels, Pushover and the
 * user's server, and checks when alerts open, close, reach the phone and are withdrawn. A test
 * usually puts its meetings into `m_fantastical->snapshot`, calls `start()`, which reads them, and
 * then moves time with `tickAt`. Later changes to the snapshot count only after another refresh.
 * Replies arrive after the tick that caused them, so results are awaited with `eventually`, while
 * the absence of a request is checked after `idle`.
 */
#include "model_harness.h"

#include "app/model/model_texts.h"
#include "core/pause_choice.h"

#include <QSignalSpy>

#include <functional>

namespace {

using ModelAlerts = ModelTest;

// Spelled out here, so a change to the wording in `ModelTexts` fails the tests that compare with
// it.
const QString kPhoneFailed =
    QStringLiteral("Phone alert failed. Retrying; screen alerts remain active.");

TEST_F(ModelAlerts, TheScreenAlertOpensOneMinuteBeforeAndOneAtATime) {
    const double begins = T0 + 300;
    const Meeting first = videoMeeting(QStringLiteral("first"), begins, QStringLiteral("First"));
    // Starts 10 seconds after the first, so its own alert falls due at begins - 50: not yet in the
    // tick at begins - 60, but already in the one at begins - 45. It is listed first in the
    // snapshot, so its place in the list must not matter.
    const Meeting second =
        videoMeeting(QStringLiteral("second"), begins + 10, QStringLiteral("Second"));
    m_fantastical->snapshot = snapshotOf({second, first});
    start();

    ASSERT_TRUE(tickAt(begins - 61));
    EXPECT_EQ(m_panels->opens, 0);
    ASSERT_TRUE(tickAt(begins - 60));
    ASSERT_EQ(m_panels->opens, 1);
    EXPECT_EQ(m_panels->open->id, first.id);
    EXPECT_EQ(model().overlay().eventID(), first.id);
    EXPECT_EQ(model().records().value(first.id).shownAt, begins - 60);
    EXPECT_EQ(*m_sounds, 1);

    // The second is due as well, but waits for the first.
    ASSERT_TRUE(tickAt(begins - 45));
    EXPECT_EQ(m_panels->opens, 1);

    m_panels->acknowledge();
    // The acknowledgment runs as a task of its own, so the record is awaited. The second alert
    // then opens with the next tick, not with the acknowledgment itself.
    ASSERT_TRUE(eventually([&] { return model().records().value(first.id).acknowledged; }));
    EXPECT_FALSE(model().overlay().eventID().has_value());
    ASSERT_TRUE(tickAt(begins - 44));
    ASSERT_EQ(m_panels->opens, 2);
    EXPECT_EQ(m_panels->open->id, second.id);
}

TEST_F(ModelAlerts, ASnoozeHidesTheAlertUntilItEnds) {
    struct Case {
        double before; // seconds before the begins at which the user snoozes
        double hidden; // how long the alert stays away
    };
    // The length depends on when the user snoozes. At 45 seconds before the start the alert stays
    // away 30 seconds, until begins - 15. At 10 seconds before it would overshoot the start, so it
    // returns exactly then. At 30 seconds after the start it stays away only 5 seconds, until
    // begins + 35.
    for (const Case& c : {Case{10, 10}, Case{-30, 5}, Case{45, 30}}) {
        SCOPED_TRACE(c.before);
        const double begins = m_clock->now() + 600;
        const Meeting meeting = videoMeeting(QStringLiteral("s%1").arg(c.before), begins);
        m_fantastical->snapshot = snapshotOf({meeting});
        // The model is started once and kept for all cases; later cases bring in their meeting by
        // a refresh. The panel count therefore runs on, and each case compares with the count it
        // began with.
        if (!m_model)
            start();
        else
            ASSERT_TRUE(finish(model().refresh()));
        const int opens = m_panels->opens;
        ASSERT_TRUE(tickAt(begins - c.before));
        ASSERT_EQ(m_panels->opens, opens + 1);
        m_panels->snooze();
        EXPECT_FALSE(model().overlay().eventID().has_value());
        EXPECT_EQ(model().records().value(meeting.id).snoozedUntil, begins - c.before + c.hidden);

        // Half a second early the alert is still hidden, while a tick at exactly `snoozedUntil`
        // shows it: the end of a snooze belongs to the time when the alert may show.
        ASSERT_TRUE(tickAt(begins - c.before + c.hidden - 0.5));
        EXPECT_EQ(m_panels->opens, opens + 1);
        ASSERT_TRUE(tickAt(begins - c.before + c.hidden));
        EXPECT_EQ(m_panels->opens, opens + 2);
        m_panels->acknowledge();
        ASSERT_TRUE(eventually([&] { return !model().overlay().eventID(); }));
        // Moves well past this meeting's alert window, so that its alert cannot compete with the
        // next case's.
        m_clock->advance(600);
    }
}

// A snooze chosen from the alert's menu lasts its length; "When it starts" brings the alert back
// at the start.
TEST_F(ModelAlerts, ASnoozeChoiceHidesTheAlertForItsLength) {
    const double begins = T0 + 600;
    const Meeting meeting = videoMeeting(QStringLiteral("menu"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    start();
    ASSERT_TRUE(tickAt(begins - 60));
    ASSERT_EQ(m_panels->opens, 1);
    m_panels->snooze(SnoozeChoice::whenItStarts);
    EXPECT_FALSE(model().overlay().eventID().has_value());
    EXPECT_EQ(model().records().value(model().scheduledMeetings().value(0).id).snoozedUntil,
              begins);
    ASSERT_TRUE(tickAt(begins - 0.5));
    EXPECT_EQ(m_panels->opens, 1);
    ASSERT_TRUE(tickAt(begins));
    ASSERT_EQ(m_panels->opens, 2);

    // Five minutes would end after the alert's window: it comes back as the window closes.
    m_panels->snooze(SnoozeChoice::fiveMinutes);
    // Snoozed at the start, five minutes would last until begins + 300, so the snooze is cut to
    // begins + 120. That second still belongs to the window, or the alert would not come back at
    // all.
    ASSERT_TRUE(tickAt(begins + 119));
    EXPECT_EQ(m_panels->opens, 2);
    ASSERT_TRUE(tickAt(begins + 120));
    EXPECT_EQ(m_panels->opens, 3);
}

TEST_F(ModelAlerts, APauseHoldsScreenAlertsButNotPhoneAlerts) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    FakePushover& phone = pushover();
    start();

    // The pause covers the tick at begins - 60, where the screen alert falls due, and ends with
    // the one at begins - 59. The phone message must go out during the first of them, since a
    // pause is for the screen only.
    model().setPausedUntil(begins - 59);
    ASSERT_TRUE(tickAt(begins - 60));
    EXPECT_EQ(m_panels->opens, 0);
    EXPECT_TRUE(eventually([&] { return phone.messages().size() == 1; }));
    EXPECT_EQ(model().pausedUntil(), begins - 59);

    // A tick at exactly the pause's end clears it and opens the held alert in the same pass.
    ASSERT_TRUE(tickAt(begins - 59));
    EXPECT_FALSE(model().pausedUntil().has_value());
    EXPECT_EQ(m_panels->opens, 1);

    // Pausing also closes an alert that is already open. Without a chosen length it lasts 300
    // seconds from now, here until begins + 241.
    model().pauseAlerts();
    EXPECT_EQ(model().pausedUntil(), begins - 59 + 300);
    EXPECT_FALSE(model().overlay().eventID().has_value());
    model().resumeAlerts();
    EXPECT_FALSE(model().pausedUntil().has_value());
}

// The lead chosen in Settings moves the alert's opening; its window after the start stays.
TEST_F(ModelAlerts, TheChosenLeadOpensTheAlertThatLongBefore) {
    for (const int lead : {60, 180, 600}) {
        SCOPED_TRACE(lead);
        // The lead is written to the settings while no model is running, so each case also shows
        // that a starting model takes it from there.
        if (m_model)
            restart();
        settings().setAlertLeadSeconds(lead);
        // The start lies further off than the longest lead: with 600 seconds the alert falls due
        // 300 seconds from now, which leaves room for the tick one second before it.
        const double begins = m_clock->now() + 900;
        const Meeting meeting = videoMeeting(QStringLiteral("lead%1").arg(lead), begins);
        m_fantastical->snapshot = snapshotOf({meeting});
        start();
        EXPECT_EQ(model().alertLeadSeconds(), lead);
        ASSERT_TRUE(tickAt(begins - lead - 1));
        EXPECT_EQ(m_panels->opens, 0);
        ASSERT_TRUE(tickAt(begins - lead));
        ASSERT_EQ(m_panels->opens, 1);
        EXPECT_EQ(model().records().value(meeting.id).shownAt, begins - lead);
        // Closes the alert without acknowledging it, so the meeting could still alert again. The
        // tick at begins + 121 lies just outside the window, which ends 120 seconds after the
        // start whatever the lead was.
        m_panels->snooze();
        ASSERT_TRUE(tickAt(begins + 121));
        EXPECT_EQ(m_panels->opens, 1);
        m_panels->opens = 0;
    }
    // Only the offered leads are taken.
    model().setAlertLeadSeconds(45);
    // 45 is not among the offered leads, so the value from the last case, 600, stays.
    EXPECT_EQ(model().alertLeadSeconds(), 600);
}

TEST_F(ModelAlerts, APauseChoiceHoldsScreenAlertsAndOutlivesARestart) {
    start();
    const double chosenAt = m_clock->now();
    model().pauseAlertsFor(QStringLiteral("1h"));
    EXPECT_EQ(model().pausedUntil(), chosenAt + 3600);
    // A choice the model does not know leaves the running pause as it is, neither ending nor
    // lengthening it.
    model().pauseAlertsFor(QStringLiteral("a fortnight"));
    EXPECT_EQ(model().pausedUntil(), chosenAt + 3600);

    restart();
    start();
    EXPECT_EQ(model().pausedUntil(), chosenAt + 3600);

    // Despite its name this choice does not end the pause: it sets one without an end, which only
    // `resumeAlerts` lifts. Thirty days later, at 30 * 86400 seconds, it still holds.
    model().pauseAlertsFor(QStringLiteral("resume"));
    ASSERT_TRUE(model().pausedUntil().has_value());
    EXPECT_TRUE(PauseChoices::isIndefinite(*model().pausedUntil()));
    ASSERT_TRUE(tickAt(chosenAt + 30 * 86400));
    EXPECT_TRUE(model().pausedUntil().has_value());

    // Lifting the pause has to reach the stored settings too, or the restarted model would be
    // paused again.
    model().resumeAlerts();
    restart();
    start();
    EXPECT_FALSE(model().pausedUntil().has_value());
}

TEST_F(ModelAlerts, TheComputerSendsPhoneAlertsOnlyWhenTheServerCannot) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins, QStringLiteral("Planning"));
    m_fantastical->snapshot = snapshotOf({meeting});
    FakeUserServer& server = userServer();
    FakePushover& phone = pushover();
    start();

    // Phone alerts are already due 120 seconds ahead, as the tests without a server show, so the
    // silence here comes from the server being in charge.
    ASSERT_TRUE(tickAt(begins - 120));
    idle();
    EXPECT_EQ(phone.messages().size(), 0) << "the server sends the phone alerts";

    server.down = true;
    // Each refresh against the failing server adds one failure, and the third hands the phone to
    // this computer. The ticks in between are a second apart, too soon after the last refresh to
    // start one of their own, so the count stays exact.
    ASSERT_TRUE(finish(model().refresh()));
    ASSERT_TRUE(finish(model().refresh()));
    ASSERT_TRUE(tickAt(begins - 119));
    idle();
    EXPECT_EQ(model().serverFailures(), 2);
    EXPECT_EQ(phone.messages().size(), 0) << "two failures are not yet enough";

    ASSERT_TRUE(finish(model().refresh()));
    ASSERT_EQ(model().serverFailures(), 3);
    ASSERT_TRUE(tickAt(begins - 118));
    ASSERT_TRUE(eventually([&] { return model().records().value(meeting.id).phoneSent; }));
    ASSERT_EQ(phone.messages().size(), 1);
    const QHash<QString, QString> message = phone.messages().first();
    EXPECT_EQ(message.value(QStringLiteral("title")), QStringLiteral("Meeting in 118 seconds"));
    EXPECT_EQ(message.value(QStringLiteral("message")), QStringLiteral("Planning"));
    // The meeting's id travels as the tag, which is what lets a later cancel by tag find the
    // message even when no receipt came back.
    EXPECT_EQ(message.value(QStringLiteral("tags")), meeting.id);
    // Pushover's emergency priority: the phone repeats the alert until it is answered, and the
    // reply carries a receipt.
    EXPECT_EQ(message.value(QStringLiteral("priority")), QStringLiteral("2"));
    EXPECT_TRUE(model().records().value(meeting.id).receipt.has_value());
    EXPECT_TRUE(model().busyPush().isEmpty());

    ASSERT_TRUE(tickAt(begins - 100));
    idle();
    EXPECT_EQ(phone.messages().size(), 1) << "sent once";
}

TEST_F(ModelAlerts, AShortPushoverTokenSilencesThePhoneSide) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    FakePushover& phone = pushover();
    // One character short of a full token, so it counts as no token. It is put in place before
    // `start()`, so the model never sees the complete one.
    m_secrets->values.insert(QStringLiteral("pushover-token"), kPushoverToken.left(29));
    start();

    ASSERT_TRUE(tickAt(begins - 60));
    idle();
    ASSERT_TRUE(m_panels->acknowledge);
    m_panels->acknowledge();
    idle(300);
    EXPECT_TRUE(model().records().value(meeting.id).acknowledged);
    // Counts every request, not only messages: the acknowledgment must not try to cancel anything
    // at Pushover either.
    EXPECT_EQ(phone.http().requests().size(), 0);
}

// A token stored by another program (a shell's echo into secret-tool) may end in a line break;
// it is sent trimmed, so it is measured trimmed too.
TEST_F(ModelAlerts, APushoverTokenStoredWithALineBreakStillAlertsThePhone) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    FakePushover& phone = pushover();
    m_secrets->values.insert(QStringLiteral("pushover-token"), kPushoverToken + u'\n');
    start();

    ASSERT_TRUE(tickAt(begins - 120));
    ASSERT_TRUE(eventually([&] { return model().records().value(meeting.id).phoneSent; }));
    EXPECT_EQ(phone.messages().size(), 1);
}

TEST_F(ModelAlerts, AFailedPushIsRetriedAfterThirtySecondsAfterCancellingByTag) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    FakePushover& phone = pushover();
    start();

    phone.down = true;
    ASSERT_TRUE(tickAt(begins - 120));
    ASSERT_TRUE(
        eventually([&] { return model().busyPush().isEmpty() && !model().notice().isEmpty(); }));
    EXPECT_EQ(model().notice(), kPhoneFailed);
    // The failure at begins - 120 blocks the meeting until begins - 90. The comparison is strict,
    // so an attempt needs a time after that: begins - 91 is too early, begins - 89.9 passes.
    EXPECT_EQ(model().retryAfter().value(meeting.id), begins - 120 + 30);
    EXPECT_FALSE(model().records().value(meeting.id).phoneSent);

    phone.down = false;
    ASSERT_TRUE(tickAt(begins - 91));
    idle();
    EXPECT_EQ(phone.http().requests().size(), 1) << "blocked for 30 seconds";

    ASSERT_TRUE(tickAt(begins - 89.9));
    ASSERT_TRUE(eventually([&] { return model().records().value(meeting.id).phoneSent; }));
    const QStringList posts = phone.paths("POST");
    // The fake also records requests that it fails while down. The three are the failed message,
    // the cancel by tag that withdraws it in case it did arrive, and the second message.
    ASSERT_EQ(posts.size(), 3);
    EXPECT_EQ(posts[1], QStringLiteral("/1/receipts/cancel_by_tag/%1.json").arg(meeting.id));
    EXPECT_EQ(posts[2], QStringLiteral("/1/messages.json"));
}

// Pushover refuses a message it cannot deliver (here: a user key it does not know) with 400;
// sending it again every 30 seconds would only be refused again.
TEST_F(ModelAlerts, ARefusedPushEndsWithANoticeInsteadOfRetries) {
    // The notice puts the name on one line and keeps it to 60 characters: tabs and line breaks
    // collapse into single spaces, and 70 letters become 59 and an ellipsis.
    const struct {
        QString title;
        QString named; // how the notice names the meeting
    } cases[] = {
        {QStringLiteral("Planning"), QStringLiteral("Planning")},
        {QStringLiteral("Budget\nreview\t 2027"), QStringLiteral("Budget review 2027")},
        {QString(70, u'x'), QString(59, u'x') + QStringLiteral("…")},
    };
    FakePushover& phone = pushover();
    m_secrets->values.insert(QStringLiteral("pushover-user"),
                             QStringLiteral("unknownUserKey0123456789abcdef"));
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const double begins = m_clock->now() + 300;
        const Meeting meeting = videoMeeting(c.title, begins, c.title);
        m_fantastical->snapshot = snapshotOf({meeting});
        ASSERT_TRUE(finish(model().refresh()));
        const qsizetype sent = phone.messages().size();

        ASSERT_TRUE(tickAt(begins - 120));
        // The message reaches the fake before its reply reaches the model. Only the empty busy set
        // shows that the refusal has been dealt with and the notice set.
        ASSERT_TRUE(eventually(
            [&] { return phone.messages().size() == sent + 1 && model().busyPush().isEmpty(); }));
        EXPECT_EQ(model().notice(),
                  QStringLiteral("Your phone could not be alerted about %1.").arg(c.named));
        EXPECT_FALSE(model().records().value(meeting.id).phoneSent);

        // Not again, neither after 30 seconds nor later in the window, and nothing to withdraw.
        for (const double at : {begins - 89.0, begins - 30.0, begins + 60.0, begins + 119.0})
            ASSERT_TRUE(tickAt(at));
        idle();
        EXPECT_EQ(phone.messages().size(), sent + 1);
        // A second attempt would begin with a cancel by tag, so its absence shows that none was
        // begun. This has to be checked before the acknowledgment below, which may itself cancel
        // by tag.
        EXPECT_FALSE(phone.paths("POST").contains(
            QStringLiteral("/1/receipts/cancel_by_tag/%1.json").arg(meeting.id)));
        if (m_panels->acknowledge)
            m_panels->acknowledge();
        ASSERT_TRUE(eventually([&] { return !model().overlay().eventID(); }));
        m_clock->advance(600);
    }
}

// 429 means "too many messages for now": a later attempt may pass.
TEST_F(ModelAlerts, APushRefusedForTooManyMessagesIsRetried) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    FakePushover& phone = pushover();
    start();

    phone.overQuota = true;
    ASSERT_TRUE(tickAt(begins - 120));
    ASSERT_TRUE(
        eventually([&] { return model().busyPush().isEmpty() && !model().notice().isEmpty(); }));
    EXPECT_EQ(model().notice(), kPhoneFailed);

    phone.overQuota = false;
    ASSERT_TRUE(tickAt(begins - 89.9));
    ASSERT_TRUE(eventually([&] { return model().records().value(meeting.id).phoneSent; }));
    // The refused message is counted too: one turned away over the quota, one accepted.
    EXPECT_EQ(phone.messages().size(), 2);
}

TEST_F(ModelAlerts, APushThatLandsAfterTheAcknowledgmentIsWithdrawn) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    FakePushover& phone = pushover();
    start();

    // The user acknowledges on screen while the message is on its way.
    QObject::connect(&phone.http(), &HttpsTestServer::requestReceived, &model(), [&] {
        // The cancel requests raise this signal as well; without the check each of them would
        // acknowledge the meeting again.
        if (phone.http().requests().last().target == "/1/messages.json")
            model().acknowledge(meeting.id);
    });
    ASSERT_TRUE(tickAt(begins - 110));
    // Four requests are expected: the message, the acknowledgment's cancel by tag, and then, once
    // the reply shows that the message landed, the cancel of its receipt and another cancel by
    // tag. The acknowledgment cannot cancel the receipt, since none is known yet.
    ASSERT_TRUE(eventually(
        [&] { return model().busyPush().isEmpty() && phone.http().requests().size() >= 4; }));
    const AlertRecord record = model().records().value(meeting.id);
    EXPECT_TRUE(record.acknowledged);
    // The late reply is still written to the record, without undoing the acknowledgment made in
    // the meantime.
    EXPECT_TRUE(record.phoneSent);
    const QString receipt = record.receipt.value_or(QString());
    const QStringList posts = phone.paths("POST");
    EXPECT_TRUE(posts.contains(QStringLiteral("/1/receipts/%1/cancel.json").arg(receipt)));
    EXPECT_GE(posts.count(QStringLiteral("/1/receipts/cancel_by_tag/%1.json").arg(meeting.id)), 2)
        << "once for the acknowledgment, once for the late message";
}

TEST_F(ModelAlerts, ReceiptsArePolledEveryFifteenSeconds) {
    const double begins = T0 + 300;
    // At begins - 110 the three starts are 110, 115 and 116 seconds away, all within the 120
    // seconds in which the phone is alerted, so one tick sends three messages. At begins - 60 only
    // this one is due on screen; the next follows at begins - 55.
    const Meeting acked = videoMeeting(QStringLiteral("acked"), begins);
    const Meeting expired = videoMeeting(QStringLiteral("expired"), begins + 5);
    const Meeting waiting = videoMeeting(QStringLiteral("waiting"), begins + 6);
    m_fantastical->snapshot = snapshotOf({acked, expired, waiting});
    FakePushover& phone = pushover();
    start();

    ASSERT_TRUE(tickAt(begins - 110));
    ASSERT_TRUE(
        eventually([&] { return phone.messages().size() == 3 && model().busyPush().isEmpty(); }));
    ASSERT_EQ(phone.receiptQueries(), 0) << "the first poll came before any receipt existed";

    const auto receiptOf = [&](const Meeting& m) {
        return *model().records().value(m.id).receipt;
    };
    phone.receipts[receiptOf(acked)].acknowledged = 1;
    phone.receipts[receiptOf(expired)].expired = 1;

    // 14 seconds after the poll at begins - 110, one short of the interval.
    ASSERT_TRUE(tickAt(begins - 96));
    idle();
    EXPECT_EQ(phone.receiptQueries(), 0) << "within 15 seconds of the last poll";

    ASSERT_TRUE(tickAt(begins - 60)); // also puts `acked` on screen
    ASSERT_EQ(model().overlay().eventID(), acked.id);
    ASSERT_TRUE(eventually([&] {
        return phone.receiptQueries() == 3 && model().records().value(acked.id).acknowledged;
    }));
    // An expired receipt is dropped from the record, so it is not polled again. The meeting does
    // not count as acknowledged, because nobody answered.
    EXPECT_TRUE(eventually([&] { return !model().records().value(expired.id).receipt; }));
    EXPECT_FALSE(model().overlay().eventID().has_value()) << "acknowledged on the phone";
    EXPECT_FALSE(model().records().value(expired.id).acknowledged);
    EXPECT_TRUE(model().records().value(waiting.id).receipt.has_value());
    EXPECT_FALSE(model().records().value(waiting.id).acknowledged);
}

// Without a server the emergency message sent from here keeps ringing until this computer
// cancels its receipt.
TEST_F(ModelAlerts, AnAcknowledgmentOnScreenStopsThePhoneFromRinging) {
    for (const bool pushoverDown : {false, true}) {
        SCOPED_TRACE(pushoverDown ? "Pushover down" : "Pushover up");
        const double begins = m_clock->now() + 300;
        const Meeting meeting = videoMeeting(QStringLiteral("m%1").arg(int(pushoverDown)), begins);
        m_fantastical->snapshot = snapshotOf({meeting});
        FakePushover& phone = pushover();
        if (!m_model)
            start();
        else
            ASSERT_TRUE(finish(model().refresh()));
        // Clears what an earlier case left, so the notice compared below can only come from this
        // acknowledgment.
        model().setNotice({});

        ASSERT_TRUE(tickAt(begins - 60));
        ASSERT_EQ(model().overlay().eventID(), meeting.id);
        ASSERT_TRUE(
            eventually([&] { return model().records().value(meeting.id).receipt.has_value(); }));
        const QString receipt = *model().records().value(meeting.id).receipt;

        // Pushover goes down only after the receipt has arrived: the message must get through
        // first for there to be something to cancel. Both cancels are tried even when they fail,
        // and the meeting is acknowledged here all the same.
        phone.down = pushoverDown;
        ASSERT_TRUE(finish(model().acknowledge(meeting.id)));
        EXPECT_TRUE(model().records().value(meeting.id).acknowledged);
        EXPECT_FALSE(model().overlay().eventID().has_value());
        const QStringList posts = phone.paths("POST");
        EXPECT_TRUE(posts.contains(QStringLiteral("/1/receipts/%1/cancel.json").arg(receipt)));
        EXPECT_TRUE(
            posts.contains(QStringLiteral("/1/receipts/cancel_by_tag/%1.json").arg(meeting.id)));
        EXPECT_EQ(model().notice(), pushoverDown ? ModelTexts::ackNotSynced : QString());
        EXPECT_TRUE(model().pendingAcks().isEmpty()) << "no server to tell";
        m_clock->advance(600);
    }
}

TEST_F(ModelAlerts, AnAcknowledgmentTheServerMissesIsSentByTheNextRefresh) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    FakeUserServer& server = userServer();
    start();

    ASSERT_TRUE(tickAt(begins - 60));
    // The server fails only now, so the acknowledgment is the first thing it misses. The alert
    // closes and the meeting leaves the schedule at once; only telling the server is put off.
    server.down = true;
    ASSERT_TRUE(finish(model().acknowledge(meeting.id)));
    EXPECT_EQ(model().notice(), ModelTexts::ackNotSynced);
    EXPECT_EQ(model().pendingAcks(), QSet<QString>{meeting.id});
    // The settings hold the same id as the model, and it is this copy that survives the restart.
    EXPECT_EQ(settings().pendingAcks(), QStringList{meeting.id});
    EXPECT_FALSE(model().overlay().eventID().has_value());
    EXPECT_TRUE(model().scheduledMeetings().isEmpty());

    // Still pending after a restart, and sent once the server is back.
    restart();
    // The server must be back before `start()`, whose first refresh sends the waiting
    // acknowledgment.
    server.down = false;
    m_fantastical->snapshot = snapshotOf({meeting});
    start();
    EXPECT_TRUE(model().pendingAcks().isEmpty());
    EXPECT_TRUE(settings().pendingAcks().isEmpty());
    EXPECT_EQ(server.acknowledgedIDs().last(), meeting.id);
}

TEST_F(ModelAlerts, APreviewAlertTouchesNothing) {
    FakePushover& phone = pushover();
    start();
    model().previewAlert();
    ASSERT_TRUE(m_panels->open.has_value());
    EXPECT_EQ(m_panels->open->id, QStringLiteral("preview"));
    EXPECT_EQ(m_panels->open->calendar, QStringLiteral("Preview"));
    EXPECT_FALSE(m_panels->open->joinURL.has_value());
    // The clock has not moved since `start()`, so the sample begins one minute from now, like a
    // real alert just falling due.
    EXPECT_EQ(m_panels->open->start, T0 + 60);
    m_panels->acknowledge();
    // Checked without waiting: answering the sample has no record to write and nobody to tell.
    EXPECT_FALSE(model().overlay().eventID().has_value());
    model().previewAlert();
    m_panels->snooze();
    EXPECT_FALSE(model().overlay().eventID().has_value());
    idle();
    EXPECT_TRUE(model().records().isEmpty());
    EXPECT_EQ(phone.http().requests().size(), 0);
}

TEST_F(ModelAlerts, TheSampleWaitsForAMeetingsAlertAndNeverHidesOne) {
    start();
    struct Case {
        const char* name;
        // Brings the meeting's alert up (or due at `due`) and the sample asked for, in some order.
        std::function<void(double due)> meet;
    };
    // The three orders must end alike, with the meeting's alert on screen and the sample waiting.
    // An ASSERT that fails inside one of these functions leaves only that function, so the checks
    // in the loop below still run.
    const Case cases[] = {
        {"asked for while the alert is up",
         [&](double due) {
             ASSERT_TRUE(tickAt(due));
             model().previewAlert();
         }},
        {"asked for when the alert is due but its pass has not come yet",
         [&](double due) {
             // Moves the clock half a second past the due time without a tick, so the alert is due
             // but the model has not opened it yet when the sample is asked for.
             m_clock->advance(due + 0.5 - m_clock->now());
             model().previewAlert();
             ASSERT_TRUE(tickAt(due + 1));
         }},
        {"up when the alert falls due",
         [&](double due) {
             ASSERT_TRUE(tickAt(due - 30));
             model().previewAlert();
             ASSERT_EQ(model().overlay().eventID(), QStringLiteral("preview"));
             ASSERT_TRUE(tickAt(due));
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case, so that the acknowledgment recorded for the last meeting does
        // not silence this one.
        const Meeting meeting =
            videoMeeting(QStringLiteral("m%1").arg(++index), m_clock->now() + 3600);
        m_fantastical->snapshot = snapshotOf({meeting});
        ASSERT_TRUE(finish(model().refresh()));
        c.meet(meeting.start - 60);
        EXPECT_EQ(model().overlay().eventID(), meeting.id);
        ASSERT_TRUE(m_panels->open.has_value());
        EXPECT_EQ(m_panels->open->id, meeting.id);
        // One more pass, to show that the waiting sample does not push the meeting's alert aside.
        ASSERT_TRUE(tickAt(m_clock->now() + 1));
        EXPECT_EQ(model().overlay().eventID(), meeting.id);
        // Answered, the meeting's alert gives way to the sample that waited.
        m_panels->acknowledge();
        ASSERT_TRUE(eventually([&] { return model().records().value(meeting.id).acknowledged; }));
        // The waiting sample opens with the tick after the answer.
        ASSERT_TRUE(tickAt(m_clock->now() + 1));
        EXPECT_EQ(model().overlay().eventID(), QStringLiteral("preview"));
        m_panels->acknowledge();
        EXPECT_FALSE(model().overlay().eventID().has_value());
    }
}

TEST_F(ModelAlerts, TheSampleAlertOutlastsRefreshesAndClosesOnlyByItsButtons) {
    const Meeting meeting = videoMeeting(QStringLiteral("m"), T0 + 3600);
    m_fantastical->snapshot = snapshotOf({meeting});
    start();
    struct Case {
        const char* name;
        std::function<void()> press;
    };
    for (const Case& c : {Case{"acknowledge",
                               [&] {
                                   m_panels->acknowledge();
                               }},
                          Case{"snooze", [&] {
                                   m_panels->snooze();
                               }}}) {
        SCOPED_TRACE(c.name);
        model().previewAlert();
        ASSERT_EQ(model().overlay().eventID(), QStringLiteral("preview"));
        // Refreshes end with the calendar's meetings, among which the sample never is.
        for (int pass = 0; pass < 3; ++pass) {
            ASSERT_TRUE(finish(model().refresh()));
            // 31 seconds is past the refresh interval, so the tick refreshes once more by itself.
            // Both cases together take 186 seconds, far from the meeting's own alert at T0 + 3540.
            ASSERT_TRUE(tickAt(m_clock->now() + 31));
        }
        EXPECT_EQ(model().overlay().eventID(), QStringLiteral("preview"));
        c.press();
        EXPECT_FALSE(model().overlay().eventID().has_value());
    }
    // With the sample gone, a refresh still closes an alert whose meeting left the calendar.
    ASSERT_TRUE(tickAt(meeting.start - 60));
    ASSERT_EQ(model().overlay().eventID(), meeting.id);
    m_fantastical->snapshot = snapshotOf({});
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_FALSE(model().overlay().eventID().has_value());
}

TEST_F(ModelAlerts, ATickRefreshesOnlyWhenTheLastRunIsOlderThanThirtySeconds) {
    SystemWake* wake = services.wake.get();
    start();
    ASSERT_EQ(m_fantastical->reads, 1);
    // Exactly 30 seconds is not yet older than 30, so nothing is read; half a second later the
    // calendar is read again.
    ASSERT_TRUE(tickAt(T0 + 30));
    EXPECT_EQ(m_fantastical->reads, 1);
    ASSERT_TRUE(tickAt(T0 + 30.5));
    EXPECT_EQ(m_fantastical->reads, 2);

    Q_EMIT m_calendar->storeChanged();
    // A reported change moves the last refresh into the distant past, so the next tick refreshes
    // although only half a second has gone by. Waking has the same effect.
    EXPECT_EQ(model().refreshAt(), AppModel::distantPast);
    ASSERT_TRUE(tickAt(T0 + 31));
    EXPECT_EQ(m_fantastical->reads, 3);

    Q_EMIT wake->woke();
    ASSERT_TRUE(tickAt(T0 + 32));
    EXPECT_EQ(m_fantastical->reads, 4);
}

// Calendars kept as copies (by address) are fetched when the user asks and after waking, never
// by the refresh every 30 seconds.
TEST_F(ModelAlerts, OnlyAskedForRefreshesAndWakingFetchCalendarCopiesAnew) {
    SystemWake* wake = services.wake.get();
    start();
    const int atStart = m_calendar->refetches;
    EXPECT_EQ(atStart, 1);
    ASSERT_TRUE(tickAt(T0 + 31));
    ASSERT_TRUE(tickAt(T0 + 62));
    EXPECT_EQ(m_fantastical->reads, 3);
    EXPECT_EQ(m_calendar->refetches, atStart);
    Q_EMIT wake->woke();
    // The copies are fetched as soon as the computer wakes, without waiting for a tick; so they
    // are when the user asks.
    EXPECT_EQ(m_calendar->refetches, atStart + 1);
    model().requestRefresh();
    EXPECT_EQ(m_calendar->refetches, atStart + 2);
}

// A calendar that reports a change while a refresh is still reading (a KDE helper's snapshot
// arriving as the data server is asked) is read again at the next tick, not 30 seconds later.
TEST_F(ModelAlerts, AChangeReportedDuringARefreshIsReadAtTheNextTick) {
    start();
    ASSERT_EQ(m_fantastical->reads, 1);
    m_fantastical->held = true;
    m_clock->set(T0 + 31);
    model().tick(); // waits in its refresh
    ASSERT_TRUE(model().isRefreshing());
    // Arrives while the second read is still held. The end of that refresh must not wipe out the
    // mark this leaves, or the tick at T0 + 32 would find a refresh one second old and read
    // nothing.
    Q_EMIT m_calendar->storeChanged();
    m_fantastical->release();
    ASSERT_TRUE(eventually([&] { return !model().isRefreshing(); }));
    m_fantastical->held = false;
    ASSERT_EQ(m_fantastical->reads, 2);
    ASSERT_TRUE(tickAt(T0 + 32));
    EXPECT_EQ(m_fantastical->reads, 3);
}

TEST_F(ModelAlerts, ASlowRefreshDoesNotHoldUpLaterTicks) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    start();

    m_fantastical->held = true;
    m_clock->set(begins - 70);
    model().tick(); // waits in its refresh
    ASSERT_TRUE(model().isRefreshing());
    // The earlier tick is still stuck in its refresh. This one must pass by it and open the alert
    // on time from the meetings already known.
    ASSERT_TRUE(tickAt(begins - 60));
    EXPECT_EQ(model().overlay().eventID(), meeting.id);
    m_fantastical->release();
    ASSERT_TRUE(eventually([&] { return !model().isRefreshing(); }));
}

TEST_F(ModelAlerts, AMeetingThatVanishesTakesItsAlertWithIt) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    start();
    ASSERT_TRUE(tickAt(begins - 60));
    ASSERT_EQ(model().overlay().eventID(), meeting.id);

    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_EQ(model().overlay().eventID(), meeting.id) << "still there: stays";

    m_fantastical->snapshot = snapshotOf({});
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_FALSE(model().overlay().eventID().has_value());
}

// An alert no one answers, a lock with no key if its panels never got the keyboard, closes
// itself three minutes into the meeting and does not come back, even while no refresh finishes
// to say the meeting is past.
TEST_F(ModelAlerts, AnUnansweredAlertClosesThreeMinutesAfterTheStart) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    start();
    ASSERT_TRUE(tickAt(begins - 60));
    ASSERT_EQ(model().overlay().eventID(), meeting.id);
    // Holding the read keeps a refresh from closing the alert, so what closes it at begins + 180
    // is the tick alone.
    m_fantastical->held = true;
    m_clock->set(begins + 100);
    model().tick(); // waits in its refresh
    ASSERT_TRUE(model().isRefreshing());
    ASSERT_TRUE(tickAt(begins + 179));
    EXPECT_EQ(model().overlay().eventID(), meeting.id);
    ASSERT_TRUE(tickAt(begins + 180));
    EXPECT_FALSE(model().overlay().eventID().has_value());
    // Staying closed follows from two different limits: an alert may open until 120 seconds after
    // the start but stays up until 180, so by now it can no longer open. The record stays
    // unacknowledged, since nobody answered.
    ASSERT_TRUE(tickAt(begins + 181));
    EXPECT_FALSE(model().overlay().eventID().has_value());
    EXPECT_EQ(m_panels->opens, 1);
    EXPECT_FALSE(model().records().value(meeting.id).acknowledged);
    // Lets the waiting tick finish before the test ends.
    m_fantastical->release();
    ASSERT_TRUE(eventually([&] { return !model().isRefreshing(); }));
}

// While the server delivers the phone alerts, this computer polls no receipts: the server's list
// of phone acknowledgments is the only way an answer on the phone reaches the screen.
TEST_F(ModelAlerts, AnAnswerOnThePhoneReportedByTheServerClosesTheAlert) {
    const double begins = T0 + 300;
    const Meeting meeting = videoMeeting(QStringLiteral("m"), begins);
    m_fantastical->snapshot = snapshotOf({meeting});
    FakeUserServer& server = userServer();
    FakePushover& phone = pushover();
    start();
    ASSERT_TRUE(tickAt(begins - 60));
    ASSERT_EQ(model().overlay().eventID(), meeting.id);

    // The refresh brings the acknowledgment in from the server, so it is neither queued nor posted
    // back: the count of `ack` requests stays at zero.
    server.acknowledged = {meeting.id};
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_FALSE(model().overlay().eventID().has_value());
    EXPECT_TRUE(model().records().value(meeting.id).acknowledged);
    EXPECT_TRUE(model().pendingAcks().isEmpty()) << "the server already knows";
    EXPECT_EQ(server.count(QStringLiteral("ack")), 0);
    EXPECT_EQ(phone.receiptQueries(), 0);

    // Still inside the alert window, so it is only the acknowledged record that keeps the alert
    // from opening again.
    ASSERT_TRUE(tickAt(begins - 50));
    EXPECT_FALSE(model().overlay().eventID().has_value()) << "not shown again";
}

} // namespace
