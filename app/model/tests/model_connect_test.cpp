/*
 * Checks what the model tells its views when a calendar request fails and when a server address is
 * set or cleared, by running operations to their end through the harness and comparing the state
 * before and after.
 */
#include "model_harness.h"

#include <QSignalSpy>

namespace {

using ModelConnect = ModelTest;

TEST_F(ModelConnect, AFailedAccessRequestSaysSoAndDoesNotRefresh) {
    start();
    const double before = *model().lastRefresh();
    // The clock must move, or a refresh run by mistake would leave the same time and go unnoticed.
    m_clock->advance(3);
    m_calendar->failRequest = true;
    ASSERT_TRUE(finish(model().connectCalendar()));
    EXPECT_EQ(model().notice(),
              QStringLiteral("Calendar access failed. Check that your calendar folders can be "
                             "read."));
    EXPECT_EQ(*model().lastRefresh(), before);
    EXPECT_FALSE(model().calendarAccess());
}

TEST_F(ModelConnect, ViewsHearWhenAServerIsSetOrCleared) {
    start();
    ASSERT_FALSE(model().serverConfigured());
    // Attached after start(), so only changes from here on are counted.
    QSignalSpy changed(&model(), &AppModel::serverConfiguredChanged);

    settings().setServerURL(QStringLiteral("https://example.invalid"));
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(model().property("serverConfigured").toBool());
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_EQ(changed.size(), 1) << "no change, no notification";

    settings().setServerURL({});
    ASSERT_TRUE(finish(model().refresh()));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_FALSE(model().property("serverConfigured").toBool());
}

} // namespace
