#include "app/alert/overlay.h"
#include "app/alert/screen_panels.h"

#include "app/alert/tests/run_until.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

// These checks need a real X server with two screens: scripts/with-xvfb provides one.
namespace {

class CountingSound : public AlertSound {
public:
    explicit CountingSound(int& plays) : m_plays(plays) {}
    void play() override { ++m_plays; }

private:
    int& m_plays;
};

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

int alertWindowsOnScreen() {
    int count = 0;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (qobject_cast<MeetingAlertPanel*>(window) && window->isVisible())
            ++count;
    }
    return count;
}

class ScreenPanelsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through scripts/with-xvfb";
        // Xvfb offers no OpenGL; the software scene graph draws everywhere.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
    }

    ManualClock m_clock{1'710'406'800};
    int m_plays = 0;
};

TEST_F(ScreenPanelsTest, CoversEveryScreenWithOneKeyPanelAndLeavesNothingAfterClose) {
    auto owned = std::make_unique<ScreenPanels>(
        m_clock, [](const QUrl&) { return false; }, [] { return true; });
    ScreenPanels* panels = owned.get();
    Overlay overlay(
        std::move(owned), std::make_unique<CountingSound>(m_plays), [] { return true; },
        std::chrono::milliseconds(50));

    int acknowledged = 0;
    overlay.show(
        meeting(m_clock.now() + 60), [&] { ++acknowledged; }, [] {});
    EXPECT_EQ(m_plays, 1);

    const auto shown = panels->panels();
    ASSERT_EQ(shown.size(), 2u);
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        MeetingAlertPanel* panel = shown[i];
        ASSERT_TRUE(runUntil([&] { return panel->isExposed(); }));
        EXPECT_EQ(panel->screen(), screens[int(i)]);
        EXPECT_EQ(panel->geometry(), screens[int(i)]->geometry());
        EXPECT_TRUE(panel->flags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(panel->flags() & Qt::BypassWindowManagerHint);
        const bool primary = screens[int(i)] == QGuiApplication::primaryScreen();
        EXPECT_EQ(panel->takesKeyboard(), primary);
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
    QMetaObject::invokeMethod(view, "acknowledge");
    EXPECT_EQ(acknowledged, 1);

    overlay.close();
    EXPECT_TRUE(panels->panels().empty());
    EXPECT_EQ(alertWindowsOnScreen(), 0);
    const int plays = m_plays;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bool anyLeft = false;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        anyLeft |= qobject_cast<MeetingAlertPanel*>(window) != nullptr;
    EXPECT_FALSE(anyLeft);
    runFor(200);
    EXPECT_EQ(m_plays, plays);
}

TEST_F(ScreenPanelsTest, ShowingAgainReplacesThePanels) {
    auto owned = std::make_unique<ScreenPanels>(m_clock);
    ScreenPanels* panels = owned.get();
    Overlay overlay(std::move(owned), std::make_unique<CountingSound>(m_plays),
                    [] { return false; });

    overlay.show(
        meeting(m_clock.now() + 60), [] {}, [] {});
    const auto first = panels->panels();
    overlay.show(
        meeting(m_clock.now() + 60), [] {}, [] {});
    const auto second = panels->panels();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(first[0], second[0]);
    EXPECT_EQ(alertWindowsOnScreen(), 2);
    // The sound setting is off: nothing played.
    EXPECT_EQ(m_plays, 0);
    overlay.close();
    EXPECT_EQ(alertWindowsOnScreen(), 0);
}

} // namespace
