/*
 * Drives the reminder scheduler through simulated time, over a real store in a temporary folder
 * and a phone that records pushes. A test uploads meetings, which saves them and tells the
 * scheduler, then runs the clock forward tick by tick and compares the pushes recorded so far.
 * Rebuilding the scheduler and its API handler over the same store imitates a restart: what the
 * new ones know of earlier reminders has to come from the store. Times are written relative to
 * `start`, and the clock begins 900 s before it, ahead of the ten-minute reminder.
 */
#include "core/clock.h"
#include "net/api/server_requests.h"
#include "server/api/api_handler.h"
#include "server/scheduler/reminder_scheduler.h"
#include "server/store/server_store.h"
#include "support/recording_phone.h"
#include "testing/bounded_wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr double start = 1'900'000'000;

// The id is the given character repeated 64 times, so a test can name a meeting again by
// rebuilding it: meeting('a').id is the same whatever start was passed. Use hexadecimal letters,
// the form ids have elsewhere.
Meeting meeting(char digit, double at = start) {
    return Meeting{QString(64, QChar::fromLatin1(digit)),
                   QStringLiteral("Planning"),
                   at,
                   at + 1800,
                   QStringLiteral("Work"),
                   QStringLiteral("https://zoom.us/j/1"),
                   QStringLiteral("mac"),
                   false,
                   false};
}

// A store, a clock set before the meeting, and one scheduler over them.
class SchedulerTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so tests may use `store`, `token` and
    // `client` unchecked.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QString problem;
        store = ServerStore::open(folder.path(), &problem);
        ASSERT_TRUE(store) << problem.toStdString();
        token = *store->createToken(QStringLiteral("laptop"), QStringLiteral("home"), 0);
        client = *store->authenticate(token);
        ASSERT_TRUE(
            store->savePushover(QStringLiteral("home"), {QString(30, u'u'), QString(30, u't')}));
        restart();
    }

    void restart() {
        // The handler was built on a reference to the old scheduler, so it has to go before that
        // scheduler is replaced.
        handler.reset();
        scheduler = std::make_unique<ReminderScheduler>(*store, clock, phone);
        handler = std::make_unique<ApiHandler>(*store, clock, *scheduler);
    }

    void upload(const QList<Meeting>& meetings) {
        ASSERT_TRUE(store->saveSnapshot(client, meetings, clock.now()));
        scheduler->scheduleChanged(QStringLiteral("home"));
    }

    // Ticks every half second from now to `until`, as the timer would.
    void runTo(double until) {
        // The clock moves before the tick, so the last tick falls on `until` itself when that is a
        // multiple of 0.5 away. If the clock is already there, nothing ticks.
        while (clock.now() < until) {
            clock.advance(0.5);
            scheduler->tick();
            QCoreApplication::processEvents();
        }
    }

    // Members are destroyed in reverse order: the handler and scheduler go before the phone, clock
    // and store they were built on, and the folder goes last, after the database in it is closed.
    QTemporaryDir folder;
    std::unique_ptr<ServerStore> store;
    QString token;
    ServerStore::TokenEntry client;
    ManualClock clock{start - 900};
    RecordingPhone phone;
    std::unique_ptr<ReminderScheduler> scheduler;
    std::unique_ptr<ApiHandler> handler;
};

} // namespace

TEST_F(SchedulerTest, RemindsAtTenAndTwoMinutesOnceEach) {
    upload({meeting('a')});
    // Stops half a second short of the ten-minute mark; the next run ticks at 600 s and 599.5 s
    // before the start.
    runTo(start - 600.5);
    EXPECT_EQ(phone.pushes.size(), 0);
    runTo(start - 599.5);
    ASSERT_EQ(phone.pushes.size(), 1);
    runTo(start - 121);
    EXPECT_EQ(phone.pushes.size(), 1);
    runTo(start - 119.5);
    EXPECT_EQ(phone.pushesOf(meeting('a').id), 2);
    runTo(start + 600);
    EXPECT_EQ(phone.pushes.size(), 2);
    EXPECT_FALSE(phone.pushes.first().test);
    EXPECT_EQ(store->delivery(QStringLiteral("home")), "ok");
}

TEST_F(SchedulerTest, APhoneAcknowledgmentIsListedAndStopsTheLaterReminder) {
    upload({meeting('a')});
    runTo(start - 599);
    ASSERT_EQ(phone.pushes.size(), 1);
    // The next 19 s of ticks give the scheduler time to ask about the receipt.
    phone.acknowledgedReceipts.insert(RecordingPhone::receiptFor(meeting('a').id));
    runTo(start - 580);
    EXPECT_EQ(store->acknowledged(QStringLiteral("home"), clock.now()),
              QStringList{meeting('a').id});
    runTo(start + 10);
    EXPECT_EQ(phone.pushes.size(), 1);
}

TEST_F(SchedulerTest, AComputersAcknowledgmentCancelsByTagAndStopsLaterReminders) {
    upload({meeting('a'), meeting('b', start + 60)});
    runTo(start - 599);
    ASSERT_EQ(phone.pushes.size(), 1);
    const ApiAnswer answer = handler->answer(ApiRequest{"POST", "/ack", "Bearer " + token.toUtf8(),
                                                        AckRequest{meeting('a').id}.encode(), "x"});
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    // Checked before any further tick: the handler's answer alone must have led to the
    // cancellation.
    EXPECT_EQ(phone.cancelledTags, QStringList{meeting('a').id});
    runTo(start + 60);
    EXPECT_EQ(phone.pushesOf(meeting('a').id), 1);
    EXPECT_EQ(phone.pushesOf(meeting('b').id), 2);
}

TEST_F(SchedulerTest, ARestartSendsNothingTwiceAndCatchesUpOnlyWhenNothingNearerIsDue) {
    const double back = start - 100;
    upload({meeting('a'), meeting('b', back + 420), meeting('c', back + 260)});
    runTo(start - 599);
    ASSERT_EQ(phone.pushesOf(meeting('a').id), 1);
    // Down until `back`: the two-minute reminder of 'a' and the ten-minute ones of 'b' and 'c'
    // passed meanwhile. Those of 'a' (not started yet) and 'b' (its next comes in 300 s) are sent
    // late; that of 'c' is not (its next comes in 140 s).
    restart();
    // The clock jumps 499 s without a tick, so the reminders passed over are first met by the new
    // scheduler.
    clock.set(back);
    runTo(back + 1);
    EXPECT_EQ(phone.pushesOf(meeting('a').id), 2);
    EXPECT_EQ(phone.pushesOf(meeting('b').id), 1);
    EXPECT_EQ(phone.pushesOf(meeting('c').id), 0);
    // The second restart must not repeat the late reminders. The pushes still to come are the
    // two-minute ones of 'c' at back + 140 and of 'b' at back + 300.
    restart();
    runTo(back + 420);
    EXPECT_EQ(phone.pushesOf(meeting('a').id), 2);
    EXPECT_EQ(phone.pushesOf(meeting('b').id), 2);
    EXPECT_EQ(phone.pushesOf(meeting('c').id), 1);
}

TEST_F(SchedulerTest, AMeetingRemovedBeforeItsReminderGetsNone) {
    upload({meeting('a'), meeting('b')});
    runTo(start - 700);
    // A new snapshot from the same client replaces its earlier one, so leaving 'a' out removes it.
    upload({meeting('b')});
    runTo(start);
    EXPECT_EQ(phone.pushesOf(meeting('a').id), 0);
    EXPECT_EQ(phone.pushesOf(meeting('b').id), 2);
}

TEST_F(SchedulerTest, FailuresAreRetriedEveryThirtySecondsAndRefusalsNever) {
    upload({meeting('a')});
    phone.nextOutcome = PhoneService::PushOutcome::Kind::failed;
    runTo(start - 599.5);
    ASSERT_EQ(phone.pushes.size(), 1);
    EXPECT_EQ(store->delivery(QStringLiteral("home")), "Pushover answered 500");
    runTo(start - 571);
    EXPECT_EQ(phone.pushes.size(), 1);
    // Set before the retry due 570 s before the start. That retry is refused, which ends the
    // ten-minute reminder but not the two-minute one.
    phone.nextOutcome = PhoneService::PushOutcome::Kind::refused;
    runTo(start - 560);
    EXPECT_EQ(phone.pushes.size(), 2);
    runTo(start - 200);
    EXPECT_EQ(phone.pushes.size(), 2);
    phone.nextOutcome = PhoneService::PushOutcome::Kind::sent;
    runTo(start - 110);
    EXPECT_EQ(phone.pushes.size(), 3);
    EXPECT_EQ(store->delivery(QStringLiteral("home")), "ok");
}

TEST_F(SchedulerTest, CancelledAllDayAndUnconfiguredMeetingsAreNotReminded) {
    Meeting cancelled = meeting('a');
    cancelled.cancelled = true;
    Meeting allDay = meeting('b');
    allDay.allDay = true;
    upload({cancelled, allDay});
    const QString other = *store->createToken(QStringLiteral("work"), QStringLiteral("work"), 0);
    // This account has no Pushover credentials, so 'c' has nowhere to be sent.
    ASSERT_TRUE(store->saveSnapshot(*store->authenticate(other), {meeting('c')}, clock.now()));
    runTo(start);
    EXPECT_TRUE(phone.pushes.isEmpty());
}

TEST_F(SchedulerTest, WhatACommandWritesInAnotherProcessIsSeenAtTheNextTick) {
    upload({meeting('a')});
    runTo(start - 700);
    // The command line opens the database on its own connection.
    QString problem;
    const auto command = ServerStore::open(folder.path(), &problem);
    ASSERT_TRUE(command) << problem.toStdString();
    ASSERT_TRUE(command->revokeToken(QStringLiteral("laptop")));
    const QString work = *command->createToken(QStringLiteral("work"), QStringLiteral("work"), 0);
    ASSERT_TRUE(command->saveSnapshot(*command->authenticate(work), {meeting('b')}, clock.now()));
    ASSERT_TRUE(
        command->savePushover(QStringLiteral("work"), {QString(30, u'w'), QString(30, u't')}));
    // The scheduler is not told of the change: revoking the token must have taken 'a' away, and
    // 'b' must go out with the other account's credentials.
    runTo(start - 599);
    EXPECT_EQ(phone.pushesOf(meeting('a').id), 0);
    ASSERT_EQ(phone.pushesOf(meeting('b').id), 1);
    EXPECT_EQ(phone.pushes.first().user, QString(30, u'w'));
}
