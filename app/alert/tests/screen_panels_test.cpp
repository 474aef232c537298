#include "app/alert/input_guard.h"
#include "app/alert/screen_panels.h"
#include "app/overlay/overlay.h"

#include "testing/bounded_wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// These checks need a real X server with two screens: scripts/with-xvfb provides one.
namespace {

using namespace std::chrono_literals;

// Counts plays in an int that belongs to the fixture, not to the sound. The overlay owns the
// sound, so the count can still be read whatever happens to the overlay. The int must outlive this
// object.
class CountingSound : public AlertSound {
public:
    explicit CountingSound(int& plays) : m_plays(plays) {}
    void play() override { ++m_plays; }

private:
    int& m_plays;
};

// Times are in seconds: the meeting lasts 1800 of them, half an hour. The tests pass m_clock.now()
// + 60, which puts the start one minute ahead.
Meeting meeting(double start) {
    Meeting m;
    m.id = QString(64, 'b');
    m.title = QStringLiteral("Weekly planning");
    m.start = start;
    m.end = start + 1800;
    m.calendar = QStringLiteral("Work");
    m.joinURL = QStringLiteral("https://zoom.us/j/42");
    m.source = QStringLiteral("mac");
    return m;
}

// Looks through all top-level windows of the application instead of asking ScreenPanels, so a
// window that the panels object forgot but left visible would still be counted. Both kinds of
// panel count.
int alertWindowsOnScreen() {
    int count = 0;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if ((qobject_cast<MeetingAlertPanel*>(window) ||
             qobject_cast<FallbackAlertPanel*>(window)) &&
            window->isVisible())
            ++count;
    }
    return count;
}

// Writes `text` as a QML file in `folder` and answers its URL.
QUrl qmlFile(const QTemporaryDir& folder, const char* name, const QByteArray& text) {
    // An empty URL means that the file could not be opened or did not take the whole text. `out`
    // closes when the function returns, so the text is on disk before a caller loads the URL.
    const QString path = folder.filePath(QString::fromLatin1(name));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return {};
    return QUrl::fromLocalFile(path);
}

class ScreenPanelsTest : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can index screen 1
    // without checking the number of screens again.
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through scripts/with-xvfb";
        // Xvfb offers no OpenGL; the software scene graph draws everywhere.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
    }

    // No test in this fixture sets the clock, so a meeting at now() + 60 starts at 1'710'406'860.
    ManualClock m_clock{1'710'406'800};
    int m_plays = 0;
};

TEST_F(ScreenPanelsTest, CoversEveryScreenWithOneKeyPanelAndLeavesNothingAfterClose) {
    // The first callback gets a link and answers false without opening anything, so the test
    // cannot start a browser.
    auto owned = std::make_unique<ScreenPanels>(
        m_clock, [](const QUrl&) { return false; }, [] { return true; });
    ScreenPanels* panels = owned.get();
    // The 50 ms keep the repeat short enough for a third play to arrive within the wait below. The
    // 200 ms watched after close() would hold about four more if the sound went on.
    Overlay overlay(
        std::move(owned), std::make_unique<CountingSound>(m_plays), [] { return true; },
        std::chrono::milliseconds(50));

    int acknowledged = 0;
    overlay.show(
        meeting(m_clock.now() + 60), [&] { ++acknowledged; }, [] {});
    // The first play has happened by the time show() returns, before this test runs the event
    // loop.
    EXPECT_EQ(m_plays, 1);

    const auto shown = panels->panels();
    ASSERT_EQ(shown.size(), 2u);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Panel i is compared with screen i, so both lists must have the same order. Qt puts the
    // primary screen first in screens(), which makes shown[0] the panel that has to get the focus
    // further down.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        MeetingAlertPanel* panel = shown[i];
        // X11 maps windows asynchronously, so the panel is inspected once it is really on screen.
        ASSERT_TRUE(runUntil([&] { return panel->isExposed(); }));
        EXPECT_EQ(panel->screen(), screens[int(i)]);
        EXPECT_EQ(panel->geometry(), screens[int(i)]->geometry());
        EXPECT_TRUE(panel->flags() & Qt::WindowStaysOnTopHint);
        // A window that bypasses the window manager is placed exactly where it asks to be, but the
        // window manager does not give it the keyboard either. That is why the focus has a check
        // of its own after the loop.
        EXPECT_TRUE(panel->flags() & Qt::BypassWindowManagerHint);
        const bool primary = screens[int(i)] == QGuiApplication::primaryScreen();
        EXPECT_EQ(panel->takesKeyboard(), primary);
        // Panels off the primary screen refuse the focus altogether, so two panels never compete
        // for the keyboard.
        EXPECT_EQ(bool(panel->flags() & Qt::WindowDoesNotAcceptFocus), !primary);
        // The view fills the panel.
        const auto children = panel->contentItem()->childItems();
        ASSERT_EQ(children.size(), 1);
        EXPECT_EQ(children[0]->size(), QSizeF(screens[int(i)]->geometry().size()));
    }
    // The keyboard goes to the primary screen's panel, and only there.
    EXPECT_TRUE(runUntil([&] { return QGuiApplication::focusWindow() == shown[0]; }));

    // The sound repeats while the alert is up.
    EXPECT_TRUE(runUntil([&] { return m_plays >= 3; }));

    // A press in the view reaches the caller's action.
    QQuickItem* view = shown[1]->contentItem()->childItems().first();
    // Calling the view's signal by name emits it without a mouse event. The second screen's view
    // is used to show that the panel without the keyboard is connected too.
    QMetaObject::invokeMethod(view, "acknowledge");
    EXPECT_EQ(acknowledged, 1);

    // The overlay keeps owning the ScreenPanels after close(), so `panels` may still be asked. The
    // windows must be hidden at once, even where their deletion is deferred.
    overlay.close();
    EXPECT_TRUE(panels->panels().empty());
    EXPECT_EQ(alertWindowsOnScreen(), 0);
    // Taken after close(), so a play that comes later shows up as a difference.
    const int plays = m_plays;
    // No exec() is running here, and processEvents() alone would leave deleteLater() requests
    // pending. Sending them explicitly lets the next check tell a deleted panel from a leaked one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bool anyLeft = false;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        anyLeft |= qobject_cast<MeetingAlertPanel*>(window) != nullptr;
    EXPECT_FALSE(anyLeft);
    runFor(200ms);
    EXPECT_EQ(m_plays, plays);
}

TEST_F(ScreenPanelsTest, ShowingAgainReplacesThePanels) {
    auto owned = std::make_unique<ScreenPanels>(m_clock);
    ScreenPanels* panels = owned.get();
    Overlay overlay(std::move(owned), std::make_unique<CountingSound>(m_plays),
                    [] { return false; });

    // The second show() follows without a close() in between, so replacing the first pair is the
    // overlay's own work.
    overlay.show(
        meeting(m_clock.now() + 60), [] {}, [] {});
    const auto first = panels->panels();
    overlay.show(
        meeting(m_clock.now() + 60), [] {}, [] {});
    const auto second = panels->panels();
    ASSERT_EQ(second.size(), 2u);
    // Compares addresses only: after the second show() the panels in `first` may be gone and must
    // not be dereferenced.
    EXPECT_NE(first[0], second[0]);
    // Two and not four: the first pair is no longer visible when the second show() returns.
    EXPECT_EQ(alertWindowsOnScreen(), 2);
    // The sound setting is off: nothing played.
    EXPECT_EQ(m_plays, 0);
    overlay.close();
    EXPECT_EQ(alertWindowsOnScreen(), 0);
}

TEST_F(ScreenPanelsTest, APlainPanelStandsInWhereTheViewCannotBeCreated) {
    // Deletes its files when it is destroyed, so it has to outlive the loop that loads them.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        QUrl source;
    };
    // The rows fail at different stages: finding the file, parsing it, creating an object whose
    // required property gets no value, and using a root object that is not an item. The outcome
    // must be the same for all of them.
    const Case cases[] = {
        {"a missing file", QUrl(QStringLiteral("qrc:/nowhere/TakeoverView.qml"))},
        {"a file that does not parse",
         qmlFile(folder, "Broken.qml", "import QtQuick\nItem { width: }\n")},
        {"a view that fails while being created",
         qmlFile(folder, "Throws.qml", "import QtQuick\nItem { required property int missing }\n")},
        {"a view that is no item", qmlFile(folder, "Plain.qml", "import QtQml\nQtObject {}\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<ScreenPanels>(
            m_clock, [](const QUrl&) { return false; }, [] { return true; }, c.source);
        ScreenPanels* panels = owned.get();
        Overlay overlay(std::move(owned), std::make_unique<CountingSound>(m_plays),
                        [] { return true; });
        int acknowledged = 0;
        int snoozed = 0;
        const Meeting due = meeting(m_clock.now() + 60);
        // A view that cannot be created is no failure of the alert: show() still answers true.
        ASSERT_TRUE(overlay.show(
            due, [&] { ++acknowledged; }, [&] { ++snoozed; }));
        EXPECT_TRUE(overlay.visible());
        // The plain panels replace the takeover panels on both screens; the two kinds are not
        // mixed.
        EXPECT_TRUE(panels->panels().empty());

        const auto shown = panels->fallbackPanels();
        ASSERT_EQ(shown.size(), 2u);
        const QList<QScreen*> screens = QGuiApplication::screens();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            FallbackAlertPanel* panel = shown[i];
            ASSERT_TRUE(runUntil([&] { return panel->isExposed(); }));
            EXPECT_EQ(panel->geometry(), screens[int(i)]->geometry());
            EXPECT_TRUE(panel->flags() & Qt::WindowStaysOnTopHint);
            EXPECT_EQ(panel->takesKeyboard(), screens[int(i)] == QGuiApplication::primaryScreen());
            EXPECT_EQ(panel->title(), due.title);
            EXPECT_FALSE(panel->timeText().isEmpty());
        }
        EXPECT_TRUE(runUntil([&] { return QGuiApplication::focusWindow() == shown[0]; }));
        // Past the guard against presses meant for another window.
        runFor(800ms);

        // Both ways out work on either screen, by pointer and, on the keyboard's screen, by key.
        QTest::mouseClick(shown[1], Qt::LeftButton, {}, shown[1]->snoozeButton().center());
        // The callbacks just count and do not close the overlay, so the same panels can take the
        // presses that follow.
        EXPECT_EQ(snoozed, 1);
        QTest::mouseClick(shown[1], Qt::LeftButton, {}, shown[1]->readyButton().center());
        EXPECT_EQ(acknowledged, 1);
        // Return stands for the ready button, not for snooze, so `acknowledged` goes from 1 to 2.
        QTest::keyClick(shown[0], Qt::Key_Return);
        EXPECT_EQ(acknowledged, 2);
        // A press outside the buttons does nothing.
        QTest::mouseClick(shown[0], Qt::LeftButton, {}, QPoint(5, 5));
        // Two acknowledgements and one snooze make 3; a press at the corner that counted as either
        // would make 4.
        EXPECT_EQ(acknowledged + snoozed, 3);

        overlay.close();
        EXPECT_EQ(alertWindowsOnScreen(), 0);
    }
}

// Where a press lands on "I’m ready" in `window`, whichever panel it is.
QPoint readyPoint(QWindow* window) {
    // The plain panel knows its button's rectangle. In the takeover panel the button is a QML
    // item, found by its objectName, "ready".
    if (auto* fallback = qobject_cast<FallbackAlertPanel*>(window))
        return fallback->readyButton().center();
    auto* panel = qobject_cast<MeetingAlertPanel*>(window);
    auto* ready = panel->findChild<QQuickItem*>(QStringLiteral("ready"));
    // A null point tells the caller that there is no such button; the caller asserts on it before
    // pressing.
    if (!ready)
        return {};
    // The centre is in the item's own coordinates, and mapToScene() adds the offsets of its
    // parents. A 200×40 button at (600, 700) in the scene gives (700, 720).
    return ready->mapToScene(QPointF(ready->width() / 2, ready->height() / 2)).toPoint();
}

// A press the user meant for another window, arriving as the alert appears, must not end it:
// neither a click, nor a tap, nor Return. The same inputs work once the alert has been seen.
TEST_F(ScreenPanelsTest, InputInTheFirstMomentsIsIgnoredOnEveryScreen) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        QUrl source;
    };
    const Case cases[] = {
        {"the takeover view", TakeoverView::source()},
        {"the plain panel", qmlFile(folder, "Broken.qml", "import QtQuick\nItem { width: }\n")},
    };
    QPointingDevice* touchscreen = QTest::createTouchDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A loaded machine may take longer than the quiet time to show the panels and focus one;
        // such an attempt proves nothing and the alert is shown afresh, a few times at most.
        bool judged = false;
        for (int attempt = 0; attempt < 5 && !judged; ++attempt) {
            auto owned = std::make_unique<ScreenPanels>(
                m_clock, [](const QUrl&) { return false; }, [] { return true; }, c.source);
            ScreenPanels* panels = owned.get();
            Overlay overlay(std::move(owned), std::make_unique<CountingSound>(m_plays),
                            [] { return false; });
            int acknowledged = 0;
            ASSERT_TRUE(overlay.show(
                meeting(m_clock.now() + 60), [&] { ++acknowledged; }, [] {}));
            std::vector<QWindow*> shown;
            for (QWindow* window : panels->panels())
                shown.push_back(window);
            for (QWindow* window : panels->fallbackPanels())
                shown.push_back(window);
            ASSERT_EQ(shown.size(), 2u);
            for (QWindow* window : shown)
                ASSERT_TRUE(InputGuard::of(*window));
            QWindow* keyboard = nullptr;
            for (QWindow* window : shown) {
                ASSERT_TRUE(runUntil([&] { return window->isExposed(); }));
                if (!(window->flags() & Qt::WindowDoesNotAcceptFocus))
                    keyboard = window;
            }
            ASSERT_TRUE(keyboard);
            ASSERT_TRUE(runUntil([&] { return QGuiApplication::focusWindow() == keyboard; }));

            for (QWindow* window : shown) {
                const QPoint ready = readyPoint(window);
                ASSERT_FALSE(ready.isNull());
                QTest::mouseClick(window, Qt::LeftButton, {}, ready);
                QTest::touchEvent(window, touchscreen).press(0, ready, window);
                QTest::touchEvent(window, touchscreen).release(0, ready, window);
            }
            QTest::keyClick(keyboard, Qt::Key_Return);
            judged = std::all_of(shown.cbegin(), shown.cend(), [](QWindow* window) {
                return InputGuard::of(*window)->holding();
            });
            if (!judged) {
                overlay.close();
                continue;
            }
            EXPECT_EQ(acknowledged, 0);

            for (QWindow* window : shown)
                ASSERT_TRUE(runUntil([&] { return !InputGuard::of(*window)->holding(); }));
            QTest::mouseClick(shown.back(), Qt::LeftButton, {}, readyPoint(shown.back()));
            EXPECT_EQ(acknowledged, 1);
            QTest::keyClick(keyboard, Qt::Key_Return);
            EXPECT_EQ(acknowledged, 2);
            overlay.close();
        }
        EXPECT_TRUE(judged) << "every attempt's inputs came after the quiet time";
    }
}

// Another application's window on the same X server: xev, which prints every key it receives.
class OtherWindow {
public:
    OtherWindow() {
        static int made = 0;
        const QString name = QStringLiteral("Other window %1").arg(++made);
        m_xev.start(QStringLiteral("xev"), {QStringLiteral("-event"), QStringLiteral("keyboard"),
                                            QStringLiteral("-name"), name});
        if (!m_xev.waitForStarted())
            return;
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                      QStringLiteral("^%1$").arg(name)});
        if (search.waitForFinished(5000))
            m_id = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').first();
    }
    ~OtherWindow() {
        m_xev.kill();
        m_xev.waitForFinished();
    }

    bool found() const { return !m_id.isEmpty(); }
    // Sets the X input focus on this window, as a window manager or the application itself would.
    bool takeFocus() const { return xdotool({QStringLiteral("windowfocus"), m_id}); }
    bool sawReturn() {
        m_seen += m_xev.readAllStandardOutput();
        return m_seen.contains("(Return)");
    }

    // Runs xdotool to its end; true when it succeeded.
    static bool xdotool(const QStringList& arguments) {
        QProcess run;
        run.start(QStringLiteral("xdotool"), arguments);
        return run.waitForFinished(5000) && run.exitStatus() == QProcess::NormalExit &&
               run.exitCode() == 0;
    }

private:
    QProcess m_xev;
    QString m_id;
    QByteArray m_seen;
};

// Return typed on the X server itself (XTEST, as from a keyboard) reaches the alert on a desktop
// without a window manager to focus it, whoever had or takes the focus: another window focused
// before the alert came, or focused while it is up (the key typed at once, while the program has
// not yet seen the loss, or later, after it has).
TEST_F(ScreenPanelsTest, ReturnTypedOnTheServerReachesTheAlertWhoeverHadTheFocus) {
    const struct {
        const char* name;
        bool focusTakenWhileUp;
        std::chrono::milliseconds typedAfter;
    } cases[] = {
        {"focus elsewhere before the alert", false, 0ms},
        {"focus taken while the alert is up, typed at once", true, 0ms},
        {"focus taken while the alert is up, typed later", true, 1000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OtherWindow other;
        ASSERT_TRUE(other.found()) << "xev's window did not appear";
        ASSERT_TRUE(other.takeFocus());

        auto owned = std::make_unique<ScreenPanels>(
            m_clock, [](const QUrl&) { return false; }, [] { return true; });
        ScreenPanels* panels = owned.get();
        Overlay overlay(std::move(owned), std::make_unique<CountingSound>(m_plays),
                        [] { return false; });
        int acknowledged = 0;
        ASSERT_TRUE(overlay.show(
            meeting(m_clock.now() + 60), [&] { ++acknowledged; }, [] {}));
        const auto shown = panels->panels();
        ASSERT_EQ(shown.size(), 2u);
        for (QWindow* window : shown)
            ASSERT_TRUE(runUntil([&] { return !InputGuard::of(*window)->holding(); }));
        if (c.focusTakenWhileUp) {
            ASSERT_TRUE(other.takeFocus());
        }
        runFor(c.typedAfter);
        ASSERT_TRUE(OtherWindow::xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        EXPECT_TRUE(runUntil([&] { return acknowledged == 1; }));
        // Time for xev to print a key it received.
        runFor(200ms);
        EXPECT_FALSE(other.sawReturn());
        overlay.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
