#include "app/shell/heads_up_notification.h"

#include "testing/bounded_wait.h"
#include "notification_service.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Id, times and calendar are fixed, with the end 1800 seconds after the start, so only title and
// link tell two meetings apart.
Meeting meeting(const QString& title, const std::optional<QString>& link) {
    return Meeting{
        QStringLiteral("m1"),  title, 1'800'000'000, 1'800'001'800, QStringLiteral("Work"), link,
        QStringLiteral("mac"), false, false};
}

// Counts what came back from the notification, so a test can tell one answer from two.
struct Answers {
    int joins = 0;
    int snoozes = 0;
    QList<QUrl> opened;
};

class HeadsUpNotificationTest : public testing::Test {
protected:
    std::unique_ptr<HeadsUpNotification> notifier() {
        return std::make_unique<HeadsUpNotification>(QDBusConnection::sessionBus(),
                                                     [this](const QUrl& url) {
                                                         m_answers.opened.append(url);
                                                         // Reports the link as opened without starting a
                                                         // browser.
                                                         return true;
                                                     });
    }
    void show(HeadsUpNotification& notice, const Meeting& m) {
        // The callbacks point into the fixture, which outlives the notifiers because those are
        // local to each test.
        notice.show(
            m, [this] { ++m_answers.joins; }, [this] { ++m_answers.snoozes; });
    }

    Answers m_answers;
};

TEST_F(HeadsUpNotificationTest, OneNotificationReplacedInPlaceAndWithdrawn) {
    NotificationService service(true);
    ASSERT_TRUE(service.registered()) << "needs a private session bus";
    auto notice = notifier();
    show(*notice, meeting(QStringLiteral("Planning"), QStringLiteral("https://zoom.us/j/1")));
    ASSERT_TRUE(eventually([&] { return service.shown().size() == 1; }, 10s));
    const NotificationService::Shown first = service.shown().at(0);
    EXPECT_EQ(first.summary, QStringLiteral("Planning"));
    EXPECT_TRUE(first.body.startsWith(QStringLiteral("Starts at "))) << first.body.toStdString();
    EXPECT_TRUE(first.body.endsWith(QStringLiteral(" · Work")));
    EXPECT_EQ(first.actions, (QStringList{"join", "Join", "snooze", "Snooze"}));

    show(*notice,
         meeting(QStringLiteral("Planning, moved"), QStringLiteral("https://zoom.us/j/1")));
    ASSERT_TRUE(eventually([&] { return service.shown().size() == 2; }, 10s));
    // The second notification names the first one's id, and the service keeps that id on screen.
    EXPECT_EQ(service.shown().at(1).replaces, first.id) << "replaced, not stacked";
    EXPECT_EQ(service.onScreen(), QList<uint>{first.id});

    notice->withdraw();
    ASSERT_TRUE(eventually([&] { return service.closedIds() == QList<uint>{first.id}; }, 10s));
    EXPECT_TRUE(service.onScreen().isEmpty());
}

TEST_F(HeadsUpNotificationTest, JoinOpensTheSafeLinkAndSnoozeAnswersOnce) {
    NotificationService service(true);
    ASSERT_TRUE(service.registered());
    auto notice = notifier();
    show(*notice, meeting(QStringLiteral("Planning"), QStringLiteral("https://zoom.us/j/1")));
    ASSERT_TRUE(eventually([&] { return service.shown().size() == 1; }, 10s));
    const uint id = service.shown().at(0).id;

    // A press for another notification's id must be ignored; otherwise joins would reach 2.
    service.press(id + 1, QStringLiteral("join"));
    service.press(id, QStringLiteral("join"));
    ASSERT_TRUE(eventually([&] { return m_answers.joins == 1; }, 10s));
    EXPECT_EQ(m_answers.opened, QList<QUrl>{QUrl(QStringLiteral("https://zoom.us/j/1"))});
    service.press(id, QStringLiteral("join"));
    // Sent after the repeated "join", so once the snooze has been counted, the ignored press has
    // had its turn too.
    service.press(id, QStringLiteral("snooze"));
    ASSERT_TRUE(eventually([&] { return m_answers.snoozes == 1; }, 10s));
    EXPECT_EQ(m_answers.joins, 1) << "each button answers once";

    // A meeting without a safe link offers no "Join".
    show(*notice, meeting(QStringLiteral("Coffee"), QStringLiteral("http://example.org/x")));
    ASSERT_TRUE(eventually([&] { return service.shown().size() == 2; }, 10s));
    EXPECT_EQ(service.shown().at(1).actions, (QStringList{"snooze", "Snooze"}));
}

// The link would allow "Join", so the empty action list is due to the service alone.
TEST_F(HeadsUpNotificationTest, WithoutButtonsOnlyTheTextIsShown) {
    NotificationService service(false);
    ASSERT_TRUE(service.registered());
    auto notice = notifier();
    show(*notice, meeting(QStringLiteral("Planning"), QStringLiteral("https://zoom.us/j/1")));
    ASSERT_TRUE(eventually([&] { return service.shown().size() == 1; }, 10s));
    EXPECT_TRUE(service.shown().at(0).actions.isEmpty());
}

} // namespace
