// The dashboard over a running model: what it shows in given states, and which model operation
// each control starts.

#include "app/sources/fantastical_access.h"
#include "app/testing/scoped_home.h"
#include "app/ui/dashboard/desktop_actions.h"
#include "dashboard_fixture.h"

#include <QDir>
#include <QSet>
#include <QTest>

namespace {

// The counter lets a test see how often contentShown was emitted, including during creation,
// before a signal spy could be attached.
const QByteArray kDashboard = R"(
import Hourward.Dashboard
Dashboard {
    property int shownCount: 0
    onContentShown: shownCount++
}
)";

class DashboardViewTest : public DashboardTest {
protected:
    // Fantastical answers with these events; the first refresh has read them.
    void startWith(const QList<Meeting>& events) {
        m_fantastical->snapshot = snapshotOf(events);
        start();
    }
    // 150 video meetings, "Meeting 0" and on, one every `seconds` from an hour on.
    static QList<Meeting> meetingsEvery(double seconds) {
        QList<Meeting> meetings;
        for (int i = 0; i < 150; ++i)
            meetings.append(videoMeeting(QStringLiteral("m%1").arg(i), T0 + 3600 + i * seconds,
                                         QStringLiteral("Meeting %1").arg(i)));
        return meetings;
    }
    // Counts into `frames` every frame the window draws from now on.
    void countFrames(int& frames) {
        QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, m_window.get(),
                         [&frames] { ++frames; });
    }
};

// Of the two meetings only the one with a video link is on the schedule by itself. This start
// state is what the other tests move away from.
TEST_F(DashboardViewTest, OpensOnTheAlertScheduleWithTheNextAlert) {
    const Meeting review = videoMeeting("review", T0 + 600, "Design review");
    const Meeting lunch = plainMeeting("lunch", T0 + 3600, "Lunch");
    startWith({review, lunch});
    QQuickItem* view = show(kDashboard);
    ASSERT_TRUE(view);

    // Exactly one emission is expected for one show(), so a repeated signal fails as well as a
    // missing one.
    EXPECT_EQ(view->property("shownCount").toInt(), 1);
    EXPECT_EQ(view->property("section").toInt(), 0);
    EXPECT_FALSE(view->property("addingMeeting").toBool());
    for (const char* text :
         {"Hourward", "Preview alert", "Refresh", "Add meeting", "Alert schedule",
          "Only these meetings can alert you.", "Meetings only", "Next alert", "Alert delivery",
          "Screen alerts on", "Today"}) {
        EXPECT_TRUE(showsText(QString::fromUtf8(text))) << text;
    }
    EXPECT_EQ(find("scheduledCount")->property("text").toString(), "1");
    // The hero counts down to the screen alert, a minute before the start.
    EXPECT_EQ(find("heroTitle")->property("text").toString(), "Design review");
    // The meeting starts in 600 s and the screen alert comes 60 s earlier, so 540 s, or 9 minutes,
    // remain.
    EXPECT_EQ(find("countdown")->property("text").toString(), "In 9 min");
    // Only the included meeting is on the schedule; the plain one waits in calendar events.
    EXPECT_FALSE(showsText("Lunch"));
    // find() skips hidden items, so null means that the search field is not shown, not that it
    // doesn't exist.
    EXPECT_EQ(find("search"), nullptr);
    // Ten minutes ahead and scheduled: ready is offered, in the hero and in the row.
    EXPECT_NE(find("ready", find("hero")), nullptr);
    EXPECT_NE(find("join", find("hero")), nullptr);
    EXPECT_EQ(accessibleName(find("scheduleButton")), "Remove alert for Design review");
}

TEST_F(DashboardViewTest, CalendarEventsListEverythingAndSearchTitleAndCalendar) {
    // The title lacks the word "design", so this meeting can only be found through its calendar.
    Meeting offsite = plainMeeting("offsite", T0 + 7200, "Offsite planning");
    offsite.calendar = "Design team";
    startWith({videoMeeting("review", T0 + 600, "Design review"),
               plainMeeting("lunch", T0 + 3600, "Lunch"), offsite});
    show(kDashboard);

    click(find("section1"));
    EXPECT_EQ(m_view->property("section").toInt(), 1);
    EXPECT_TRUE(showsText("Choose which events should interrupt you."));
    // The hero and the meetings-only control belong to the schedule section and must be gone here.
    EXPECT_EQ(find("hero"), nullptr);
    EXPECT_EQ(find("meetingsOnly"), nullptr);
    for (const char* title : {"Design review", "Lunch", "Offsite planning"})
        EXPECT_TRUE(showsText(title)) << title;
    // findAll() returns the buttons in tree order, so index 1 is the second row, Lunch. It has no
    // link and is therefore offered for scheduling.
    EXPECT_EQ(accessibleName(findAll("scheduleButton").at(1)), "Schedule alert for Lunch");

    click(find("search"));
    // The click before this gives the field keyboard focus; the key presses go to the window and
    // reach whichever item has focus.
    typeText("design");
    EXPECT_TRUE(showsText("Design review"));
    EXPECT_TRUE(showsText("Offsite planning"));
    EXPECT_FALSE(showsText("Lunch"));

    // Another section and back: the search starts empty again.
    click(find("section0"));
    click(find("section1"));
    EXPECT_TRUE(showsText("Lunch"));
}

TEST_F(DashboardViewTest, TheScheduleButtonSwitchesTheMeetingOffAndOn) {
    const Meeting review = videoMeeting("review", T0 + 1800, "Design review");
    startWith({review});
    show(kDashboard);

    click(find("scheduleButton"));
    // The fallback of true matters: with no override stored the comparison fails, so the wait ends
    // only once an explicit false has been saved.
    ASSERT_TRUE(
        eventually([&] { return model().selectionOverrides().value(review.id, true) == false; }));
    // The model changes first and the view follows through its bindings, so the event loop runs
    // once more before the texts are read.
    settle();
    EXPECT_TRUE(showsText("No alerts scheduled"));
    EXPECT_EQ(find("hero"), nullptr);

    // With an empty schedule the meeting can't be switched on from there. The empty state leads to
    // the calendar events, where it is still listed.
    click(find("emptyAction"));
    EXPECT_EQ(m_view->property("section").toInt(), 1);
    click(find("scheduleButton"));
    // Being scheduled is asked of the model rather than of the overrides, so the test doesn't
    // depend on how the choice is stored.
    ASSERT_TRUE(eventually([&] { return model().isScheduled(review); }));
    settle();
    EXPECT_EQ(find("scheduleButton")->property("text").toString(), "Scheduled · Remove alert");
}

TEST_F(DashboardViewTest, JoinAcknowledgesOnlyWhenOpenedAndWithinTenMinutes) {
    struct Case {
        const char* name;
        double ahead;
        bool opens;
        bool acknowledged;
    };
    // 600 s is the last start that still acknowledges and 601 s is just outside. The refused case
    // is well inside the window at 300 s, so only the failed opening can keep it unacknowledged.
    for (const Case& c : {Case{"soon", 600, true, true}, Case{"later", 601, true, false},
                          Case{"refused", 300, false, false}}) {
        SCOPED_TRACE(c.name);
        const Meeting meeting = videoMeeting(c.name, T0 + c.ahead, c.name);
        m_fantastical->snapshot = snapshotOf({meeting});
        // The first case starts the model and the later ones refresh that same model with a new
        // snapshot. Every case uses its own name and start, and show() replaces the previous view.
        if (!m_model)
            start();
        else
            ASSERT_TRUE(finish(model().refresh()));
        show(kDashboard);
        // The opener reads this flag at the time of the click, so it has to be set before the
        // click.
        m_opens = c.opens;
        m_opened.clear();

        click(find("join"));
        // One link is recorded in the refused case too, since the opener notes it before
        // answering.
        ASSERT_EQ(m_opened.size(), 1);
        EXPECT_EQ(m_opened.first(), QUrl("https://zoom.us/j/5550100200"));
        if (c.acknowledged) {
            EXPECT_TRUE(
                eventually([&] { return model().records().value(meeting.id).acknowledged; }));
            settle();
            EXPECT_TRUE(showsText("Acknowledged"));
        } else {
            // An acknowledgement that must not happen gives eventually() nothing to wait for, so
            // idle() comes before the negative check.
            idle();
            EXPECT_FALSE(model().records().value(meeting.id).acknowledged);
        }
    }
}

TEST_F(DashboardViewTest, ReadyAcknowledgesAScheduledMeeting) {
    // At 300 s ahead the meeting is inside the ten minutes in which ready is offered.
    const Meeting review = videoMeeting("review", T0 + 300, "Design review");
    startWith({review});
    show(kDashboard);

    click(find("ready"));
    EXPECT_TRUE(eventually([&] { return model().records().value(review.id).acknowledged; }));
    settle();
    EXPECT_TRUE(showsText("Acknowledged"));
    // The acknowledged meeting was the only candidate, so no other one moves up to be the hero.
    EXPECT_EQ(find("hero"), nullptr);
}

TEST_F(DashboardViewTest, PauseAndResumeScreenAlerts) {
    startWith({});
    show(kDashboard);

    click(find("pauseButton"));
    // The pause is counted from T0, and the exact comparison relies on the harness clock still
    // standing there.
    EXPECT_EQ(model().pausedUntil(), T0 + AppModel::pauseLength);
    EXPECT_TRUE(showsText("Screen alerts paused"));
    EXPECT_EQ(find("pauseButton")->property("text").toString(), "Resume screen alerts");

    // The same button resumes, which clears the end time instead of setting it to a past moment.
    click(find("pauseButton"));
    EXPECT_FALSE(model().pausedUntil().has_value());
    EXPECT_TRUE(showsText("Screen alerts on"));
}

TEST_F(DashboardViewTest, HeaderActionsStartThePreviewAndRefresh) {
    startWith({});
    show(kDashboard);
    // Starting the model has already read the source, so the reads are counted from here.
    const int reads = m_fantastical->reads;

    click(find("refresh"));
    EXPECT_TRUE(eventually([&] { return m_fantastical->reads == reads + 1; }));
    // The refresh must be over before the shortcut is pressed; otherwise the second request could
    // meet one that is still running.
    EXPECT_TRUE(eventually([&] { return !model().isRefreshing(); }));
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(eventually([&] { return m_fantastical->reads == reads + 2; }));
    EXPECT_TRUE(eventually([&] { return !model().isRefreshing(); }));

    click(find("previewAlert"));
    EXPECT_TRUE(model().alertVisible());
}

// A week of hourly meetings makes items only for the days in sight, not for the whole week.
TEST_F(DashboardViewTest, ALongScheduleMakesRowsOnlyForTheDaysInSight) {
    startWith(meetingsEvery(3600));
    show(kDashboard);
    QQuickItem* list = find("agendaList");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->property("count").toInt(), 7);
    EXPECT_TRUE(showsText("Meeting 1"));
    EXPECT_LT(findAll("dayTitle").size(), 4);
    EXPECT_LT(findAll("scheduleButton").size(), 75);
    EXPECT_FALSE(showsText("Meeting 149"));
}

// A short, narrow window opens at the top of the page: the header's texts wrap once the width is
// known, and the list kept its old top while the header grew above it, cutting the title off.
TEST_F(DashboardViewTest, ANarrowWindowOpensAtTheTopOfThePage) {
    startWith(meetingsEvery(3600));
    show(kDashboard, {820, 540});
    settle(200);
    QQuickItem* list = find("agendaList");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->property("atYBeginning").toBool())
        << "contentY " << list->property("contentY").toDouble() << ", originY "
        << list->property("originY").toDouble();
}

// A refresh shows as "Checking…" only once it has lasted a moment: the window does not redraw for
// the many that end within milliseconds, every 30 seconds.
TEST_F(DashboardViewTest, ARefreshShowsAsCheckingOnlyOnceItHasLastedAMoment) {
    startWith({videoMeeting("review", T0 + 600, "Design review")});
    show(kDashboard);
    QQuickItem* refresh = find("refresh");
    ASSERT_TRUE(refresh);
    int frames = 0;
    countFrames(frames);

    int reads = m_fantastical->reads;
    model().requestRefresh();
    ASSERT_TRUE(eventually([&] { return m_fantastical->reads == reads + 1; }));
    ASSERT_TRUE(eventually([&] { return !model().isRefreshing(); }));
    settle(100);
    EXPECT_EQ(frames, 0) << "a quick refresh that changed nothing was drawn";
    EXPECT_EQ(refresh->property("text").toString(), "Refresh");

    m_fantastical->held = true;
    reads = m_fantastical->reads;
    model().requestRefresh();
    ASSERT_TRUE(eventually([&] { return m_fantastical->reads == reads + 1; }));
    settle();
    EXPECT_EQ(refresh->property("text").toString(), "Refresh");
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_TRUE(eventually([&] { return refresh->property("text").toString() == "Checking…"; }));
    EXPECT_FALSE(refresh->isEnabled());

    m_fantastical->release();
    EXPECT_TRUE(eventually([&] { return !model().isRefreshing(); }));
    settle();
    EXPECT_EQ(refresh->property("text").toString(), "Refresh");
    EXPECT_TRUE(refresh->isEnabled());
}

// Once drawn, the open window draws nothing more while nothing changes: no animation runs behind
// the agenda. A day of a long schedule is thousands of pixels high, and anything that followed its
// height at a limited speed would redraw the window for seconds.
TEST_F(DashboardViewTest, TheOpenWindowDrawsNoFrameWhileNothingChanges) {
    startWith(meetingsEvery(600));
    show(kDashboard);
    settle(200);

    int frames = 0;
    countFrames(frames);
    settle(500);
    EXPECT_EQ(frames, 0);
}

// Without a tray host the window is the only way in: one line under the header says what to
// install, and it goes when the tray is there.
TEST_F(DashboardViewTest, WithoutATrayOneLineSaysWhatToInstall) {
    startWith({videoMeeting("review", T0 + 600, "Design review")});
    show(kDashboard);
    EXPECT_EQ(find("trayMissing"), nullptr) << "shown with a tray";

    m_view->setProperty("trayMissing", true);
    settle();
    QQuickItem* line = find("trayMissingText");
    ASSERT_NE(line, nullptr);
    const QString text = line->property("text").toString();
    EXPECT_TRUE(text.startsWith("No system tray on this desktop.")) << text.toStdString();
    EXPECT_TRUE(text.contains("gnome-shell-extension-appindicator")) << text.toStdString();
    EXPECT_EQ(line->property("lineCount").toInt(), 1) << "wraps in a window of the default size";
    // The line pushes the sections down; it covers none of them.
    EXPECT_GE(find("section0")->mapToScene({0, 0}).y(), line->mapToScene({0, line->height()}).y());
    EXPECT_EQ(find("heroTitle")->property("text").toString(), "Design review");

    // Without the tray's menu, quitting is the window's to offer.
    ASSERT_NE(find("quit", find("trayMissing")), nullptr);
    EXPECT_EQ(find("quit")->property("text").toString(), "Quit Hourward");

    m_view->setProperty("trayMissing", false);
    settle();
    EXPECT_EQ(find("trayMissing"), nullptr);
}

// A closed window keeps nothing up to date, and shows what changed meanwhile once it opens.
TEST_F(DashboardViewTest, WhileClosedTheAgendaWaitsAndCatchesUpWhenShown) {
    startWith({videoMeeting("review", T0 + 600, "Design review")});
    show(kDashboard);
    ASSERT_EQ(find("heroTitle")->property("text").toString(), "Design review");

    m_view->setProperty("shown", false);
    m_fantastical->snapshot = snapshotOf({videoMeeting("standup", T0 + 300, "Standup")});
    const int reads = m_fantastical->reads;
    model().requestRefresh();
    ASSERT_TRUE(eventually([&] { return m_fantastical->reads == reads + 1; }));
    ASSERT_TRUE(eventually([&] { return !model().isRefreshing(); }));
    settle();
    EXPECT_EQ(find("heroTitle")->property("text").toString(), "Design review");

    m_view->setProperty("shown", true);
    settle();
    EXPECT_EQ(find("heroTitle")->property("text").toString(), "Standup");
}

// On a desktop where Fantastical never was, the card speaks only of the user's calendars; access
// to folders that hold none is no green check but says where Hourward looked and how to add one.
TEST_F(DashboardViewTest, WithoutASourceTheCardOffersToConnect) {
    const ScopedHome home(m_folder.filePath(QStringLiteral("home")));
    m_calendar->grantOnRequest = true;
    m_calendar->placeList = {QStringLiteral("~/.calendars")};
    start();
    show(kDashboard);

    ASSERT_NE(find("connectRow"), nullptr);
    EXPECT_TRUE(showsText("Connect calendars"));
    EXPECT_TRUE(showsText("The displayed schedule may be a saved server copy. A successful read is "
                          "needed for new changes."));
    EXPECT_EQ(find("connectFolder"), nullptr);
    for (const QString& text : texts())
        EXPECT_FALSE(text.contains(QStringLiteral("Fantastical"))) << text.toStdString();

    click(find("connectCalendars"));
    EXPECT_TRUE(eventually([&] { return model().calendarAccess(); }));
    EXPECT_TRUE(eventually([&] { return !model().isRefreshing(); }));
    settle();
    ASSERT_NE(find("connectRow"), nullptr);
    EXPECT_EQ(find("healthSymbol")->property("name").toString(), "exclamationmark.triangle.fill");
    EXPECT_EQ(find("sourceStatus")->property("text").toString(),
              "No calendars found. Hourward looked in ~/.calendars.");
    EXPECT_NE(find("waysToAdd"), nullptr);

    // The folder the user picks is added to those read.
    const QString chosen = m_folder.filePath(QStringLiteral("home/Calendars"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    m_chooser.answer = chosen;
    click(find("addCalendarFolder"));
    EXPECT_EQ(m_chooser.asked, 1);
    EXPECT_EQ(settings().calendarRoots().constLast(), QStringLiteral("~/Calendars"));

    m_calendar->calendarList = {
        {QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("~/Calendars")}};
    model().requestRefresh();
    EXPECT_TRUE(
        eventually([&] { return model().calendarCount() == 1 && !model().isRefreshing(); }));
    settle();
    EXPECT_EQ(find("connectRow"), nullptr);
    EXPECT_EQ(find("healthSymbol")->property("name").toString(), "checkmark.circle.fill");
    EXPECT_EQ(find("sourceStatus")->property("text").toString(), "Calendars connected");
    EXPECT_TRUE(
        find("lastRead")->property("text").toString().startsWith("Last successful calendar read "));
}

// The keys of a desktop application: Ctrl+N adds a meeting, Ctrl+, opens the settings.
TEST_F(DashboardViewTest, KeysOpenTheSheetAndTheSettings) {
    startWith({videoMeeting("review", T0 + 600, "Design review")});
    show(kDashboard);
    key(Qt::Key_N, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(m_view->property("addingMeeting").toBool());
    key(Qt::Key_Escape);
    settle();
    ASSERT_FALSE(m_view->property("addingMeeting").toBool());
    key(Qt::Key_Comma, Qt::ControlModifier);
    settle();
    EXPECT_NE(find("settings"), nullptr);
}

// Whether a visible rectangle with a border of two pixels or more lies at or under `item`: the
// ring every control draws while it has the keyboard.
bool drawsRing(QQuickItem* item) {
    if (!item || !item->isVisible())
        return false;
    if (QObject* border = item->property("border").value<QObject*>();
        border && border->property("width").toReal() >= 2)
        return true;
    for (QQuickItem* child : item->childItems()) {
        if (drawsRing(child))
            return true;
    }
    return false;
}

// Every control the keyboard reaches, on the agenda and on the settings screen, shows that it has
// the keyboard.
TEST_F(DashboardViewTest, EveryControlTheKeyboardReachesShowsAFocusRing) {
    startWith({videoMeeting("review", T0 + 600, "Design review")});
    for (const int section : {0, 2}) {
        show(kDashboard);
        m_view->setProperty("section", section);
        settle();
        QSet<QQuickItem*> seen;
        for (int press = 0; press < 80; ++press) {
            key(Qt::Key_Tab);
            QQuickItem* focused = m_window->activeFocusItem();
            if (!focused || seen.contains(focused))
                continue;
            seen.insert(focused);
            // A control's ring is drawn in its background, or by the control itself.
            QQuickItem* background = focused->property("background").value<QQuickItem*>();
            EXPECT_TRUE(drawsRing(focused) || drawsRing(background))
                << "no focus ring on " << focused->metaObject()->className() << " "
                << accessibleName(focused).toStdString();
        }
        EXPECT_GT(seen.size(), 5) << "the keyboard reached few controls in section " << section;
    }
}

// Without Pushover keys nothing speaks of phone times; with them, the panel and the rows do,
// leaving out a phone time already past.
TEST_F(DashboardViewTest, PhoneStatusesHoldOnlyWithPushoverKeys) {
    startWith({videoMeeting("review", T0 + 300, "Design review")});
    show(kDashboard);
    EXPECT_EQ(find("phoneState")->property("text").toString(),
              "Phone alerts off: add your Pushover keys");
    EXPECT_EQ(find("phoneTimes"), nullptr);
    EXPECT_FALSE(find("alertTimes")->property("text").toString().contains("Phone"));

    m_secrets->values.insert(QStringLiteral("pushover-user"), QString(30, u'u'));
    m_secrets->values.insert(QStringLiteral("pushover-token"), QString(30, u't'));
    ASSERT_TRUE(tickAt(T0 + 1));
    settle();
    EXPECT_EQ(find("phoneState")->property("text").toString(), "Phone backup on this computer");
    EXPECT_NE(find("phoneTimes"), nullptr);
    // Ten minutes before has passed; two minutes before is still to come.
    const QString times = find("alertTimes")->property("text").toString();
    EXPECT_EQ(times.count(QStringLiteral(" & ")), 0) << times.toStdString();
    EXPECT_TRUE(times.contains(QStringLiteral(" · Phone "))) << times.toStdString();
}

// Where Fantastical's folder is at its default place, the card offers to connect it, and a
// cancelled choice explains itself in the banner until dismissed.
TEST_F(DashboardViewTest, WhereFantasticalIsSetUpTheCardOffersItsFolder) {
    const ScopedHome home(m_folder.filePath(QStringLiteral("home")));
    ASSERT_TRUE(QDir().mkpath(FantasticalAccess::defaultDirectory(settings())));
    start();
    show(kDashboard);

    click(find("connectFolder"));
    EXPECT_EQ(m_chooser.asked, 1);
    EXPECT_EQ(model().notice(), DesktopActions::folderNotChosen);
    ASSERT_NE(find("notice"), nullptr);
    click(find("dismiss", find("notice")));
    EXPECT_TRUE(model().notice().isEmpty());
    EXPECT_EQ(find("notice"), nullptr);
}

TEST_F(DashboardViewTest, TheRangePickerIsKeptInTheSettings) {
    // Three days are 72 hours: inside the initial range of 168 hours and outside 24, so the change
    // of range alone removes the meeting.
    startWith({videoMeeting("far", T0 + 3 * 86400, "Quarterly review")});
    show(kDashboard);
    EXPECT_TRUE(showsText("Quarterly review"));
    EXPECT_EQ(find("rangePicker")->property("displayText").toString(), "Next 7 days");

    // Up from "Next 7 days" picks "Next 24 hours" without opening the menu.
    find("rangePicker")->forceActiveFocus();
    key(Qt::Key_Up);
    EXPECT_EQ(settings().upcomingHours(), 24);
    EXPECT_FALSE(showsText("Quarterly review"));
    EXPECT_TRUE(showsText("No alerts scheduled"));
}

} // namespace
