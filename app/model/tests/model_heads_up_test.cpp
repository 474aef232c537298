#include "model_harness.h"

#include "app/model/heads_up_notice.h"

namespace {

// What the model asked the notification service for, with the buttons of the last one shown.
struct NoticeLog {
    QStringList shown; // "id: title"
    int withdrawn = 0;
    // Both callbacks are empty until the first show, and calling an empty std::function throws, so
    // tests check `shown` before pressing a button.
    std::function<void()> join;
    std::function<void()> snooze;
};

class RecordingNotice final : public HeadsUpNotice {
public:
    explicit RecordingNotice(std::shared_ptr<NoticeLog> log) : m_log(std::move(log)) {}

    void show(const Meeting& meeting, std::function<void()> join,
              std::function<void()> snooze) override {
        m_log->shown.append(meeting.id + QStringLiteral(": ") + meeting.title);
        // Overwrites the earlier callbacks, so a button pressed by a test belongs to the meeting
        // shown last.
        m_log->join = std::move(join);
        m_log->snooze = std::move(snooze);
    }
    void withdraw() override { ++m_log->withdrawn; }

private:
    std::shared_ptr<NoticeLog> m_log;
};

class ModelHeadsUp : public ModelTest {
protected:
    // Everything is set before start(), which consumes `services`; a notice put there later would
    // not reach this model.
    void startWith(int minutes, const QList<Meeting>& meetings) {
        settings().setHeadsUpMinutes(minutes);
        services.headsUp = std::make_unique<RecordingNotice>(m_notices);
        m_fantastical->snapshot = snapshotOf(meetings);
        start();
    }

    // Shared ownership lets the log be read after the notice has moved into the model, and lets
    // either side be destroyed first.
    std::shared_ptr<NoticeLog> m_notices = std::make_shared<NoticeLog>();
};

TEST_F(ModelHeadsUp, ComesItsMinutesBeforeIsReplacedWhenTheMeetingChangesAndGoesWithTheAlert) {
    const double begins = T0 + 900;
    startWith(5, {videoMeeting(QStringLiteral("m"), begins, QStringLiteral("Planning"))});
    const QString id = model().scheduledMeetings().value(0).id;

    ASSERT_TRUE(tickAt(begins - 301));
    EXPECT_TRUE(m_notices->shown.isEmpty());
    // Five minutes are 300 seconds, so this is the first moment due; the tick one second earlier
    // showed nothing.
    ASSERT_TRUE(tickAt(begins - 300));
    EXPECT_EQ(m_notices->shown, QStringList{id + QStringLiteral(": Planning")});
    ASSERT_TRUE(tickAt(begins - 250));
    EXPECT_EQ(m_notices->shown.size(), 1) << "shown once, not at every pass";

    // Renamed in the calendar: the one notification is replaced, not joined by a second.
    m_fantastical->snapshot =
        snapshotOf({videoMeeting(QStringLiteral("m"), begins, QStringLiteral("Planning, moved"))});
    // The refresh must finish first, so that the next tick works with the new title.
    ASSERT_TRUE(finish(model().refresh()));
    ASSERT_TRUE(tickAt(begins - 200));
    EXPECT_EQ(m_notices->shown.size(), 2);
    EXPECT_EQ(m_notices->shown.last(), id + QStringLiteral(": Planning, moved"));
    EXPECT_EQ(m_notices->withdrawn, 0);

    ASSERT_TRUE(tickAt(begins - 60));
    EXPECT_EQ(m_panels->opens, 1);
    EXPECT_EQ(m_notices->withdrawn, 1) << "the screen alert takes over from the notification";
}

TEST_F(ModelHeadsUp, JoiningAcknowledgesAndSnoozingLeavesTheScreenAlertInPlace) {
    const double begins = T0 + 900;
    startWith(10, {videoMeeting(QStringLiteral("a"), begins),
                   videoMeeting(QStringLiteral("b"), begins + 60)});
    const QList<Meeting> scheduled = model().scheduledMeetings();
    ASSERT_EQ(scheduled.size(), 2);

    // With ten minutes' lead, "a" is due from begins - 600 and "b" from begins - 540, so at begins
    // - 590 one notification is expected.
    ASSERT_TRUE(tickAt(begins - 590));
    ASSERT_EQ(m_notices->shown.size(), 1);
    m_notices->join();
    ASSERT_TRUE(eventually([&] { return model().records().value(scheduled[0].id).acknowledged; }));
    // The next meeting's heads-up follows the acknowledged one.
    ASSERT_TRUE(tickAt(begins - 500));
    ASSERT_EQ(m_notices->shown.size(), 2);
    EXPECT_TRUE(m_notices->shown.last().startsWith(scheduled[1].id));

    m_notices->snooze();
    const int withdrawn = m_notices->withdrawn;
    EXPECT_GE(withdrawn, 1);
    ASSERT_TRUE(tickAt(begins - 400));
    EXPECT_EQ(m_notices->shown.size(), 2) << "a snoozed heads-up stays away";
    // This is "b"'s start less 60 seconds; "a" was acknowledged, so the single panel opened is
    // "b"'s.
    ASSERT_TRUE(tickAt(begins + 60 - 60));
    EXPECT_EQ(m_panels->opens, 1) << "and its screen alert still comes on time";
    EXPECT_EQ(m_panels->open->id, scheduled[1].id);
}

TEST_F(ModelHeadsUp, OffByDefaultAndQuietWhileAlertsArePaused) {
    const double begins = T0 + 900;
    startWith(0, {videoMeeting(QStringLiteral("m"), begins)});
    ASSERT_TRUE(tickAt(begins - 120));
    EXPECT_TRUE(m_notices->shown.isEmpty());

    model().setHeadsUpMinutes(5);
    model().pauseAlertsFor(PauseChoice::oneHour);
    // 100 seconds ahead lies within the five minutes, so the pause alone keeps the log empty.
    ASSERT_TRUE(tickAt(begins - 100));
    EXPECT_TRUE(m_notices->shown.isEmpty());
    model().resumeAlerts();
    // Still before begins - 60, when the screen alert would take over; the notification held back
    // by the pause comes now.
    ASSERT_TRUE(tickAt(begins - 90));
    EXPECT_EQ(m_notices->shown.size(), 1);
}

} // namespace
