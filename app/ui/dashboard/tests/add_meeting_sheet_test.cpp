// The add-meeting sheet over the dashboard: opened from the header, driven by real keys, and
// handing the input to the model.

#include "dashboard_fixture.h"

#include <QTest>

namespace {

const QByteArray kDashboard = "import Hourward.Dashboard\nDashboard {}\n";

class AddMeetingSheetTest : public DashboardTest {
protected:
    // The model has to run before the view is shown over it, and the closing click opens the
    // sheet, so each test begins with an open, untouched sheet.
    void SetUp() override {
        DashboardTest::SetUp();
        start();
        show(kDashboard);
        click(find("addMeeting"));
    }

    QQuickItem* sheet() { return find("sheetLoader"); }
    bool sheetOpen() { return m_view->property("addingMeeting").toBool(); }
    void type(const QString& text) { typeText(text); }
    bool saveEnabled() { return find("save")->isEnabled(); }
};

TEST_F(AddMeetingSheetTest, OpensWithTheNameFocusedAndTheDefaults) {
    ASSERT_TRUE(sheetOpen());
    for (const char* text : {"Add a meeting", "Meeting name", "Starts", "Duration",
                             "Meeting link (optional)", "Cancel", "Add to alert schedule"})
        EXPECT_TRUE(showsText(QString::fromUtf8(text))) << text;
    EXPECT_EQ(m_window->activeFocusItem(), find("titleField"));
    EXPECT_EQ(find("durationPicker")->property("displayText").toString(), "30 minutes");
    // No name has been typed yet, and an empty title is not valid even though the start and
    // duration have usable defaults.
    EXPECT_FALSE(saveEnabled());
    EXPECT_FALSE(find("linkMessage"));
}

TEST_F(AddMeetingSheetTest, EscapeCancelsWithoutCallingTheModel) {
    type("Coffee");
    key(Qt::Key_Escape);
    EXPECT_FALSE(sheetOpen());
    // Saving runs as a coroutine, so a look at the list straight after the key could miss a
    // meeting stored by mistake.
    idle();
    EXPECT_TRUE(model().manualMeetings().isEmpty());
    // Opened again, it starts afresh.
    click(find("addMeeting"));
    EXPECT_TRUE(find("titleField")->property("text").toString().isEmpty());
}

// An hour ahead, on the next whole minute: a start with stray seconds would be shown by no picker.
TEST_F(AddMeetingSheetTest, ReturnSavesAValidMeetingAnHourAhead) {
    // The outer spaces are deliberate: the form hands the title over untrimmed, yet the stored
    // title compared below has none.
    type("  Coffee with the team ");
    ASSERT_TRUE(saveEnabled());
    key(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !sheetOpen(); }));
    ASSERT_EQ(model().manualMeetings().size(), 1);
    const Meeting added = model().manualMeetings().first();
    EXPECT_EQ(added.title, "Coffee with the team");
    // Rounds up to a full minute: if an hour ahead were second 100, 100 / 60 rounds up to 2 and
    // the start would be 120.
    const double wholeMinute = std::ceil((T0 + 3600) / 60) * 60;
    // If an hour ahead already fell on a full minute, the expectation below would hold without any
    // rounding and prove nothing.
    ASSERT_NE(wholeMinute, T0 + 3600) << "the test's clock must stand between two minutes";
    EXPECT_EQ(added.start, wholeMinute);
    EXPECT_EQ(added.end, wholeMinute + 30 * 60);
    EXPECT_EQ(added.source, "manual");
    settle();
    EXPECT_TRUE(showsText("Coffee with the team"));
    EXPECT_NE(find("delete"), nullptr);
}

TEST_F(AddMeetingSheetTest, ABlankNameOrAnUnsafeLinkKeepsSaveDisabled) {
    type("   ");
    EXPECT_FALSE(saveEnabled());
    key(Qt::Key_Return);
    EXPECT_TRUE(sheetOpen());

    // Goes in after the three spaces already in the field, so a name with leading blanks counts as
    // valid.
    type("Standup");
    EXPECT_TRUE(saveEnabled());
    click(find("linkField"));
    // The link is optional, but one that is present must pass the rule: this one turns Save off
    // again although the name is fine.
    type("http://zoom.us/j/1");
    EXPECT_NE(find("linkMessage"), nullptr);
    EXPECT_FALSE(saveEnabled());
    key(Qt::Key_Return);
    EXPECT_TRUE(sheetOpen());

    // Cleared, both the message and the block go.
    find("linkField")->setProperty("text", QString());
    settle();
    EXPECT_EQ(find("linkMessage"), nullptr);
    EXPECT_TRUE(saveEnabled());
}

TEST_F(AddMeetingSheetTest, AStartThatPassesWhileOpenDisablesSave) {
    type("Standup");
    ASSERT_TRUE(saveEnabled());
    // One second past the default start. With a start at 120 the clock would stand at 121, so a
    // form that was valid when opened no longer is.
    m_clock->set(std::ceil((T0 + 3600) / 60) * 60 + 1);
    EXPECT_TRUE(eventually([&] { return !saveEnabled(); }));
    key(Qt::Key_Return);
    EXPECT_TRUE(sheetOpen());
}

// A closed or minimized window's sheet leaves the clock alone, and catches up as soon as it is
// shown again.
TEST_F(AddMeetingSheetTest, TheClockRestsWhileTheWindowIsNotShown) {
    type("Standup");
    ASSERT_TRUE(saveEnabled());
    // Looked up with findChild() because find() returns only visible items, and the clock is
    // reached as a plain QObject.
    auto* clock = sheet()->findChild<QObject*>("clock");
    ASSERT_TRUE(clock);
    ASSERT_TRUE(clock->property("running").toBool());

    m_view->setProperty("shown", false);
    EXPECT_FALSE(clock->property("running").toBool());
    m_clock->set(std::ceil((T0 + 3600) / 60) * 60 + 1);
    // Gives a clock that had kept running time to pass on the new time; Save staying enabled shows
    // that the form still holds the old `now`.
    settle(1500);
    EXPECT_TRUE(saveEnabled());

    m_view->setProperty("shown", true);
    EXPECT_TRUE(clock->property("running").toBool());
    EXPECT_TRUE(eventually([&] { return !saveEnabled(); }));
}

TEST_F(AddMeetingSheetTest, TabStaysInsideTheSheet) {
    QQuickItem* sheetItem = sheet();
    ASSERT_TRUE(sheetItem);
    QSet<QString> visited;
    // Fourteen presses are twice the seven names checked below, leaving room for focus to come
    // round again, where it could slip out to the dashboard behind.
    for (int i = 0; i < 14; ++i) {
        key(Qt::Key_Tab);
        QQuickItem* focused = m_window->activeFocusItem();
        ASSERT_TRUE(focused);
        EXPECT_TRUE(sheetItem->isAncestorOf(focused)) << focused->metaObject()->className();
        visited.insert(focused->objectName());
    }
    // Save is absent from these names: with no title it is disabled, and Tab passes over disabled
    // controls.
    for (const char* name : {"titleField", "dateButton", "hourField", "minuteField",
                             "durationPicker", "linkField", "cancel"})
        EXPECT_TRUE(visited.contains(name)) << name;
}

TEST_F(AddMeetingSheetTest, TheKeyboardPicksTheDateAndTime) {
    type("Standup");
    find("dateButton")->forceActiveFocus();
    key(Qt::Key_Down); // opens the calendar
    // Right moves one day on and Space picks it; focus must then return to the button, so that
    // keyboard use can go on from there.
    key(Qt::Key_Right);
    key(Qt::Key_Space);
    EXPECT_EQ(find("dateButton")->hasActiveFocus(), true);
    find("hourField")->forceActiveFocus();
    key(Qt::Key_Up);
    // Return saves from the hour field too, not just from the title.
    key(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !sheetOpen(); }));
    ASSERT_EQ(model().manualMeetings().size(), 1);
    // A day and an hour later than the default, on a whole minute.
    const QDateTime expected =
        QDateTime::fromSecsSinceEpoch(qint64(std::ceil((T0 + 3600) / 60) * 60))
            .addDays(1)
            .addSecs(3600);
    const QDateTime added =
        QDateTime::fromSecsSinceEpoch(qint64(model().manualMeetings().first().start));
    EXPECT_EQ(added.date(), expected.date());
    EXPECT_EQ(added.time().hour(), expected.time().hour());
    EXPECT_EQ(added.time().minute(), expected.time().minute());
    // Stepping the day and hour must leave the rounded start without stray seconds.
    EXPECT_EQ(added.time().second(), 0);
}

} // namespace
