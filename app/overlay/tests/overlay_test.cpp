/*
 * Drives the overlay through fake panels and a fake sound that record what they are asked to do in
 * a shared journal, which the tests then read. The repeat timer is a real QTimer, so tests about
 * repeats shorten the interval to 10 ms and let time pass with runUntil or runFor. The others keep
 * the 10 second default and see only the sound made by show itself. Log output is checked by
 * swapping Qt's message handler for the length of one test.
 */
#include "app/overlay/overlay.h"

#include "testing/bounded_wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the fakes saw, shared with the test because the overlay owns the fakes.
struct Journal {
    // In call order, "open" with the meeting's id, or "close"; a refused open leaves no entry.
    std::vector<std::string> panelCalls;
    // The actions last handed to the panels, kept so that a test can trigger them as the user
    // would.
    std::function<void()> acknowledge;
    std::function<void()> snooze;
    int sounds = 0;
    // Grows even while the sound is off, so it shows whether the timer still fires when nothing is
    // heard.
    int soundQuestions = 0;
    bool soundOn = true;
    // While set, the panels cannot put anything on screen.
    bool refuse = false;
};

class FakePanels : public AlertPanels {
public:
    explicit FakePanels(std::shared_ptr<Journal> journal) : m_journal(std::move(journal)) {}
    bool open(const Meeting& meeting, std::function<void()> acknowledge,
              std::function<void()> snooze) override {
        if (m_journal->refuse)
            return false;
        m_journal->panelCalls.push_back("open " + meeting.id.toStdString());
        m_journal->acknowledge = std::move(acknowledge);
        m_journal->snooze = std::move(snooze);
        return true;
    }
    // Recorded even with nothing open, which is why the first show already starts with a "close".
    void closeAll() override { m_journal->panelCalls.push_back("close"); }

private:
    std::shared_ptr<Journal> m_journal;
};

class FakeSound : public AlertSound {
public:
    explicit FakeSound(std::shared_ptr<Journal> journal) : m_journal(std::move(journal)) {}
    void play() override { ++m_journal->sounds; }

private:
    std::shared_ptr<Journal> m_journal;
};

// The overlay itself reads only the id; the rest is a plausible half-hour meeting (1'700'001'860 -
// 1'700'000'060 = 1800 seconds) for the panels.
Meeting meeting(const QString& id) {
    Meeting m;
    m.id = id;
    m.title = QStringLiteral("Design review");
    m.start = 1'700'000'060;
    m.end = 1'700'001'860;
    m.calendar = QStringLiteral("Work");
    m.source = QStringLiteral("mac");
    m.cancelled = false;
    m.allDay = false;
    return m;
}

struct OverlayTest : testing::Test {
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();

    std::unique_ptr<Overlay> makeOverlay(std::chrono::milliseconds interval = 10s) {
        // The callback holds its own reference to the journal, so it keeps writing to the one its
        // fakes use even after the fixture's pointer is replaced.
        auto j = journal;
        return std::make_unique<Overlay>(
            std::make_unique<FakePanels>(journal), std::make_unique<FakeSound>(journal),
            [j] {
                ++j->soundQuestions;
                return j->soundOn;
            },
            interval);
    }
};

TEST_F(OverlayTest, ShowClosesFirstThenOpensAndSoundsOnce) {
    auto overlay = makeOverlay();
    int changed = 0;
    QObject::connect(overlay.get(), &Overlay::eventIDChanged, [&] { ++changed; });

    int acknowledged = 0, snoozed = 0;
    overlay->show(
        meeting("a"), [&] { ++acknowledged; }, [&] { ++snoozed; });

    EXPECT_EQ(journal->panelCalls, (std::vector<std::string>{"close", "open a"}));
    EXPECT_EQ(overlay->eventID(), std::optional<QString>(QStringLiteral("a")));
    EXPECT_TRUE(overlay->visible());
    EXPECT_EQ(journal->sounds, 1);
    // One change only: the close at the start of show emits nothing when no alert was up.
    EXPECT_EQ(changed, 1);

    // The actions reach the panels unchanged.
    journal->acknowledge();
    journal->snooze();
    EXPECT_EQ(acknowledged, 1);
    EXPECT_EQ(snoozed, 1);
}

TEST_F(OverlayTest, SecondShowReplacesTheFirstAlert) {
    struct Case {
        const char* name;
        QString second;
    };
    for (const Case& c : {Case{"another meeting", "b"}, Case{"the same meeting", "a"}}) {
        SCOPED_TRACE(c.name);
        // Must come before makeOverlay, because the fakes copy the pointer; each case then counts
        // from zero.
        journal = std::make_shared<Journal>();
        auto overlay = makeOverlay();
        overlay->show(
            meeting("a"), [] {}, [] {});
        // Connected after the first show, so only the changes of the replacement are counted.
        int changed = 0;
        QObject::connect(overlay.get(), &Overlay::eventIDChanged, [&] { ++changed; });
        overlay->show(
            meeting(c.second), [] {}, [] {});

        const std::string reopened = "open " + c.second.toStdString();
        EXPECT_EQ(journal->panelCalls,
                  (std::vector<std::string>{"close", "open a", "close", reopened}));
        EXPECT_EQ(overlay->eventID(), std::optional<QString>(c.second));
        // The sound plays again at once, even for the same meeting.
        EXPECT_EQ(journal->sounds, 2);
        // Hidden in between: absent, then the new id.
        EXPECT_EQ(changed, 2);
    }
}

TEST_F(OverlayTest, CloseHidesAndIsHarmlessWhenHidden) {
    auto overlay = makeOverlay(std::chrono::milliseconds(10));
    int changed = 0;
    QObject::connect(overlay.get(), &Overlay::eventIDChanged, [&] { ++changed; });

    overlay->close();
    EXPECT_FALSE(overlay->eventID());
    EXPECT_EQ(changed, 0);

    overlay->show(
        meeting("a"), [] {}, [] {});
    overlay->close();
    EXPECT_FALSE(overlay->eventID());
    EXPECT_FALSE(overlay->visible());
    EXPECT_EQ(journal->panelCalls.back(), "close");
    // One change for show and one for the close after it; the close while hidden added none.
    EXPECT_EQ(changed, 2);

    // The timer stopped with the alert: no more sounds, no more questions.
    const int questions = journal->soundQuestions;
    // Ten times the interval, so a timer left running would have asked again.
    runFor(100ms);
    EXPECT_EQ(journal->soundQuestions, questions);
    EXPECT_EQ(journal->sounds, 1);
}

TEST_F(OverlayTest, SoundSettingIsAskedAtEveryRepeat) {
    auto overlay = makeOverlay(std::chrono::milliseconds(10));
    journal->soundOn = false;
    overlay->show(
        meeting("a"), [] {}, [] {});
    EXPECT_EQ(journal->sounds, 0);

    // The first question comes from show itself, so three need at least two firings of the timer.
    ASSERT_TRUE(runUntil([&] { return journal->soundQuestions >= 3; }));
    EXPECT_EQ(journal->sounds, 0);

    // Switched on while the alert is up: the next repeats sound.
    journal->soundOn = true;
    ASSERT_TRUE(runUntil([&] { return journal->sounds >= 2; }));
    overlay->close();
}

// The warnings of the alert's logging category, collected while the test runs.
class AlertWarnings {
public:
    AlertWarnings() {
        // The list is static and would otherwise still hold the warnings of an earlier instance.
        s_seen.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                // Comparing with a std::string compares the text; two plain C strings would
                // compare addresses.
                if (type == QtWarningMsg && context.category == std::string("hourward.alert"))
                    s_seen.push_back(message);
            });
    }
    ~AlertWarnings() { qInstallMessageHandler(m_previous); }
    const std::vector<QString>& seen() const { return s_seen; }

private:
    // Static because the handler is a plain function pointer: its lambda can capture nothing and
    // so cannot reach an instance.
    static inline std::vector<QString> s_seen;
    QtMessageHandler m_previous;
};

TEST_F(OverlayTest, AnAlertNoDisplayCanShowIsNotUpAndMakesNoSound) {
    // Declared before the overlay, so it is destroyed after it and also catches warnings from its
    // teardown.
    AlertWarnings warnings;
    auto overlay = makeOverlay(std::chrono::milliseconds(10));
    overlay->show(
        meeting("a"), [] {}, [] {});
    // A second sound proves that the timer is running before the display goes away.
    ASSERT_TRUE(runUntil([&] { return journal->sounds >= 2; }));

    // The next alert finds no display: the sounding alert is gone and nothing new sounds.
    journal->refuse = true;
    // The close inside show stops the timer and clears the id before open is tried, and a refusal
    // returns before the timer is started again.
    EXPECT_FALSE(overlay->show(
        meeting("b"), [] {}, [] {}));
    EXPECT_FALSE(overlay->visible());
    EXPECT_FALSE(overlay->eventID());
    const int sounds = journal->sounds;
    runFor(100ms);
    EXPECT_EQ(journal->sounds, sounds);
    ASSERT_EQ(warnings.seen().size(), 1u);
    EXPECT_TRUE(warnings.seen()[0].contains("b"));

    // Tried again every second, the same failure is logged once.
    EXPECT_FALSE(overlay->show(
        meeting("b"), [] {}, [] {}));
    // The overlay remembers the id that failed last and stays silent for the same one; a
    // successful show forgets it.
    EXPECT_EQ(warnings.seen().size(), 1u);

    // Nothing counts as showing, so the next alert goes up as soon as a display takes it.
    journal->refuse = false;
    EXPECT_TRUE(overlay->show(
        meeting("c"), [] {}, [] {}));
    EXPECT_EQ(overlay->eventID(), std::optional<QString>(QStringLiteral("c")));
    EXPECT_EQ(journal->sounds, sounds + 1);
    overlay->close();
}

TEST_F(OverlayTest, ReleasedControllerStopsItsTimer) {
    auto overlay = makeOverlay(std::chrono::milliseconds(10));
    overlay->show(
        meeting("a"), [] {}, [] {});
    // Destroys the overlay with its alert still up, without calling close first; the fixture's
    // reference keeps the journal readable.
    overlay.reset();

    const int sounds = journal->sounds;
    const int questions = journal->soundQuestions;
    runFor(100ms);
    EXPECT_EQ(journal->sounds, sounds);
    EXPECT_EQ(journal->soundQuestions, questions);
}

} // namespace
