/*
 * Loads the takeover view's QML into a real window at a chosen clock time and checks its texts,
 * drawn ring, buttons, keyboard handling, layout and motion. Tests call the fixture's open first,
 * which builds a fresh environment and view around a manual clock and a link opener that records
 * URLs. They then read properties by object name, sample pixels or emit button signals. The view's
 * own signals end in a counter, and opened links in a list.
 */
#include "app/alert/takeover_environment.h"
#include "app/alert/takeover_item.h"
#include "app/alert/takeover_view.h"

#include "testing/bounded_wait.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr double start = 1'710'406'800; // 2024-03-14 09:00 UTC

// Only the link varies between tests; std::nullopt stands for a meeting without one. The rest is
// fixed: a half-hour meeting (1800 seconds) beginning at `start`, so tests set the time to go
// through the clock instead.
Meeting meeting(std::optional<QString> link) {
    Meeting m;
    m.id = QString(64, 'a');
    m.title = QStringLiteral("Design review");
    m.start = start;
    m.end = start + 1800;
    m.calendar = QStringLiteral("Work");
    m.joinURL = std::move(link);
    m.source = QStringLiteral("fantastical");
    return m;
}

// Accessible is an attached type, so its name cannot be read with property(); an expression
// evaluated in the item's own QML context resolves it as the view's code would.
QString accessibleName(QObject* item) {
    QQmlExpression expression(qmlContext(item), item, QStringLiteral("Accessible.name"));
    return expression.evaluate().toString();
}

// Counts the view's requests.
class ActionCounter : public QObject {
    Q_OBJECT

public:
    int acknowledged = 0;
    int snoozed = 0;

public Q_SLOTS:
    // Sender and receiver live in one thread, so these slots run inside the emitting call and a
    // test can check the counts on the next line without running the event loop.
    void acknowledge() { ++acknowledged; }
    void snooze() { ++snoozed; }
};

// One takeover view in an off-screen window, at a chosen time, with a recording link opener.
class TakeoverViewTest : public testing::Test {
protected:
    // May be called repeatedly in one test: view and environment are replaced, while the window,
    // the engine, the counters and the list of opened links carry on.
    void open(const Meeting& m, double now, QSize size = {1440, 900}, bool reduceMotion = true) {
        // The previous view goes before the environment it reads.
        m_view.reset();
        m_clock.set(now);
        m_environment = std::make_unique<TakeoverEnvironment>(
            m_clock,
            [this](const QUrl& url) {
                m_opened.push_back(url);
                // Read at the time of each press, so a test can switch the system's answer without
                // opening the view again.
                return m_systemAccepts;
            },
            reduceMotion);
        QQmlComponent component(&m_engine, TakeoverView::source());
        // If creation fails, or the root is no item, the cast gives null and the assertion below
        // prints the component's errors.
        m_view.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties(TakeoverView::properties(m, *m_environment))));
        ASSERT_TRUE(m_view) << component.errorString().toStdString();
        auto* takeover = qobject_cast<TakeoverItem*>(m_view.get());
        ASSERT_TRUE(takeover);
        QObject::connect(takeover, &TakeoverItem::acknowledge, &m_counter,
                         &ActionCounter::acknowledge);
        QObject::connect(takeover, &TakeoverItem::snooze, &m_counter, &ActionCounter::snooze);
        m_window.resize(size);
        m_view->setParentItem(m_window.contentItem());
        m_view->setSize(size);
        m_window.show();
        m_window.requestActivate();
        // Keys sent to the window go to the item with active focus, so pressReturn depends on this
        // wait.
        ASSERT_TRUE(runUntil([&] { return m_view->hasActiveFocus(); }));
        // Drawing once lays everything out.
        m_window.grabWindow();
    }

    QObject* item(const char* name) const {
        QObject* found = m_view->findChild<QObject*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QString text(const char* name) const { return item(name)->property("text").toString(); }

    // The colour drawn at a point of the dial's ring, `angle` degrees clockwise from the top.
    QColor ringColour(double angle) {
        auto* dial = qobject_cast<QQuickItem*>(item("dial"));
        const QPointF centre = dial->mapToScene(QPointF(dial->width() / 2, dial->height() / 2));
        // The sampled circle lies 5 units inside the dial's edge: a dial 252 wide gives a radius
        // of 121.
        const double radius = (dial->width() - 10) / 2;
        const double radians = qDegreesToRadians(angle);
        const QImage image = m_window.grabWindow();
        // Angles start at the top and image y grows downwards, hence sine for x and a subtracted
        // cosine for y: 90 degrees lands straight right of the centre. Scene coordinates serve
        // directly as pixel positions, which needs a device pixel ratio of 1.
        return image.pixelColor(qRound(centre.x() + radius * std::sin(radians)),
                                qRound(centre.y() - radius * std::cos(radians)));
    }

    static bool isEmber(const QColor& colour) {
        // Each channel may be off by up to 11, so red passes from 221 to 243; this leaves room for
        // blending at the ring's edges.
        return std::abs(colour.red() - 0xE8) < 12 && std::abs(colour.green() - 0x89) < 12 &&
               std::abs(colour.blue() - 0x5A) < 12;
    }

    void pressReturn() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers synchronously, so the key has been handled in full when this returns.
        QCoreApplication::sendEvent(&m_window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_window, &release);
    }

    ManualClock m_clock;
    bool m_systemAccepts = true;
    std::vector<QUrl> m_opened;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    // Members are destroyed in reverse order, so the view goes before the environment it reads,
    // and both go before the window, the engine and the clock. Keep this order when adding
    // members.
    std::unique_ptr<TakeoverEnvironment> m_environment;
    std::unique_ptr<QQuickItem> m_view;
    ActionCounter m_counter;
};

TEST_F(TakeoverViewTest, CountdownTextsAndRingFollowTheTime) {
    struct Case {
        // Seconds left until the start; negative once the meeting has begun.
        double before;
        const char* headline;
        const char* clock;
        const char* caption;
        const char* dial;
        double progress;
    };
    // Part seconds count up to the next whole one, for the ring too: 0.2 seconds left shows 1 and
    // a progress of 1/60. Minutes since the start are cut down: 135 seconds is 2.25 minutes and
    // reads 2.
    const Case cases[] = {
        {60, "Your meeting starts in", "1:00", "minutes", "Starts in 60 seconds", 1},
        {59, "Your meeting starts in", "59", "seconds", "Starts in 59 seconds", 59.0 / 60},
        {30, "Your meeting starts in", "30", "seconds", "Starts in 30 seconds", 0.5},
        {1, "Your meeting starts in", "1", "second", "Starts in 1 seconds", 1.0 / 60},
        {0.2, "Your meeting starts in", "1", "second", "Starts in 1 seconds", 1.0 / 60},
        {0, "Your meeting has started", "Now", "just started", "The meeting has started", 0},
        {-135, "Your meeting has started", "Now", "started 2 min ago", "The meeting has started",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        open(meeting(std::nullopt), start - c.before);
        EXPECT_EQ(text("headline"), c.headline);
        EXPECT_EQ(text("clock"), c.clock);
        EXPECT_EQ(text("caption"), c.caption);
        EXPECT_EQ(accessibleName(item("dial")), c.dial);
        EXPECT_DOUBLE_EQ(item("dial")->property("progress").toDouble(), c.progress);

        // The ring as drawn: lit clockwise from the top for the share of the minute to go.
        for (const double angle : {2.0, 90.0, 175.0, 270.0}) {
            SCOPED_TRACE(angle);
            const QColor drawn = ringColour(angle);
            // Half a minute left gives 0.5 * 360 = 180, so 2, 90 and 175 degrees are lit and 270
            // is not; one second left gives 6, lighting only the sample at 2.
            EXPECT_EQ(isEmber(drawn), c.progress * 360 > angle) << drawn.name().toStdString();
        }
    }
}

TEST_F(TakeoverViewTest, TicksOncePerSecondFromTheClock) {
    open(meeting(std::nullopt), start - 59);
    // Moving the manual clock does not itself redraw anything; the view must notice on its own
    // tick, which runs in real time, hence the wait. The two steps add up to 59 seconds, exactly
    // the start.
    m_clock.advance(1);
    ASSERT_TRUE(runUntil([&] { return text("clock") == "58"; }, 3s));
    m_clock.advance(58);
    ASSERT_TRUE(runUntil([&] { return text("clock") == "Now"; }, 3s));
    EXPECT_EQ(text("headline"), "Your meeting has started");
}

TEST_F(TakeoverViewTest, ButtonsDependOnASafeJoinLink) {
    struct Case {
        const char* name;
        std::optional<QString> link;
        bool join;
        int readyKind;
    };
    // Every row after the first must hide the join button and change the ready button's kind from
    // 1 to 0: no link at all, http in place of https, or a user name and password before the host.
    const Case cases[] = {
        {"safe link", QStringLiteral("https://zoom.us/j/123"), true, 1},
        {"no link", std::nullopt, false, 0},
        {"unsafe link", QStringLiteral("http://zoom.us/j/123"), false, 0},
        {"link with a password", QStringLiteral("https://me:pw@zoom.us/j/1"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(meeting(c.link), start - 45);
        EXPECT_EQ(item("join")->property("visible").toBool(), c.join);
        EXPECT_EQ(item("ready")->property("kind").toInt(), c.readyKind);
        EXPECT_EQ(item("snooze")->property("kind").toInt(), 2);
        EXPECT_EQ(text("ready"), QString("I\u2019m ready"));
        EXPECT_EQ(accessibleName(item("snooze")), "Remind me in 30 seconds");
    }
}

TEST_F(TakeoverViewTest, JoinAcknowledgesOnlyWhenTheSystemOpensTheLink) {
    open(meeting(QStringLiteral("https://meet.google.com/abc-defg-hij")), start - 45);

    m_systemAccepts = false;
    // Emits the button's signal directly, without pointer input. The refused link must still reach
    // the opener, but the alert stays unacknowledged so the user can try again.
    QMetaObject::invokeMethod(item("join"), "clicked");
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], QUrl("https://meet.google.com/abc-defg-hij"));
    EXPECT_EQ(m_counter.acknowledged, 0);

    m_systemAccepts = true;
    QMetaObject::invokeMethod(item("join"), "clicked");
    EXPECT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_counter.acknowledged, 1);
    EXPECT_EQ(m_counter.snoozed, 0);
}

TEST_F(TakeoverViewTest, ReadyAndSnoozeRunTheirActions) {
    open(meeting(std::nullopt), start - 45);
    QMetaObject::invokeMethod(item("ready"), "clicked");
    QMetaObject::invokeMethod(item("snooze"), "clicked");
    EXPECT_EQ(m_counter.acknowledged, 1);
    EXPECT_EQ(m_counter.snoozed, 1);
    EXPECT_TRUE(m_opened.empty());
}

// The quiet time after the alert appears belongs to its panels (InputGuard), which know when it
// reached the screen; the view itself answers Return at once.
TEST_F(TakeoverViewTest, ReturnPressesReady) {
    // A link is given on purpose: with joining on offer, an empty list of opened links shows which
    // action Return chose.
    open(meeting(QStringLiteral("https://zoom.us/j/1")), start - 45);
    pressReturn();
    EXPECT_EQ(m_counter.acknowledged, 1);
    // The default action is "I'm ready", not joining.
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(TakeoverViewTest, LayoutFollowsTheDisplayHeight) {
    struct Case {
        QSize size;
        double dial;
        double brandTop;
    };
    // The dial takes 0.28 of the height, 168 for 600 and 252 for 900, up to a limit: 2000 would
    // give 560 but stays at 320.
    for (const Case& c :
         {Case{{1024, 600}, 168, 20}, Case{{1440, 900}, 252, 36}, Case{{2560, 2000}, 320, 36}}) {
        SCOPED_TRACE(c.size.height());
        open(meeting(std::nullopt), start - 45, c.size);
        auto* dial = qobject_cast<QQuickItem*>(item("dial"));
        EXPECT_DOUBLE_EQ(dial->width(), c.dial);
        EXPECT_DOUBLE_EQ(dial->height(), c.dial);
        auto* brand = qobject_cast<QQuickItem*>(item("brand"));
        EXPECT_DOUBLE_EQ(brand->mapToScene(QPointF(0, 0)).y(), c.brandTop);
        EXPECT_FALSE(item("detailsArea")->property("scrolls").toBool());
    }
}

TEST_F(TakeoverViewTest, LongTitlesShrinkThenDetailsScroll) {
    Meeting m = meeting(std::nullopt);
    m.title =
        QString("Quarterly planning with the extended leadership team and guests ").repeated(3);
    open(m, start - 45, {1440, 900});
    // Shrinking has a floor of 26 pixels. At a height of 900 it makes enough room by itself; at
    // 420 the same title needs scrolling as well.
    const double size = item("title")->property("font").value<QFont>().pixelSize();
    EXPECT_LT(size, 44);
    EXPECT_GE(size, 26);
    EXPECT_FALSE(item("detailsArea")->property("scrolls").toBool());

    open(m, start - 45, {1024, 420});
    EXPECT_TRUE(item("detailsArea")->property("scrolls").toBool());
}

TEST_F(TakeoverViewTest, GlowBreathesUnlessMotionIsReduced) {
    // The last argument is reduceMotion, which the other tests leave at its default of true.
    open(meeting(std::nullopt), start - 45, {1440, 900}, false);
    EXPECT_TRUE(m_view->property("glow").toBool());
    open(meeting(std::nullopt), start - 45, {1440, 900}, true);
    EXPECT_FALSE(m_view->property("glow").toBool());
}

} // namespace

#include "takeover_view_test.moc"
