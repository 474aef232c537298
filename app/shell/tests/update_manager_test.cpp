/*
 * Drives the update manager through checks, deferred relaunches and deferred installations without
 * waiting for real timers or replacing the test process. The fixture fills UpdateServices with
 * fakes: timers that fire when a test moves the shared clock, an updater that counts requests, and
 * callbacks that record restarts and notifications. A test starts the model, then the manager, and
 * then plays the updater by calling its relaunch hook or emitting its signals. Results are read
 * from the manager, the model's notice and the recorded lists. The last test puts the real
 * PackageKit backend in place of the fake updater.
 */
#include "app/model/model_texts.h"
#include "app/shell/packagekit_updater.h"
#include "app/shell/update_manager.h"

#include "model_harness.h"
#include "packagekit_standin.h"

#include <QSignalSpy>

#include <algorithm>
#include <cstdio>
#include <list>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Timers that fire only when the test moves the harness clock past them.
class ManualTimers final : public UpdateTimers {
public:
    explicit ManualTimers(ManualClock& clock) : m_clock(clock) {}

    // The timer runs for as long as the returned handle lives; there is no separate stop.
    // Intervals arrive in milliseconds while the clock counts seconds, so 15000 asked for at clock
    // 100 is first due at 115 and then every 15 seconds.
    std::unique_ptr<UpdateTimer> repeat(std::chrono::milliseconds interval,
                                        std::function<void()> fire) override {
        const double seconds = double(interval.count()) / 1000;
        auto entry = std::make_shared<Entry>(Entry{m_clock.now() + seconds, seconds, fire});
        m_entries.push_back(entry);
        return std::make_unique<Handle>(*this, entry);
    }

    // Moves the clock to `at`, firing every timer that falls due on the way at its own time.
    void advanceTo(double at) {
        // The earliest entry is looked up afresh on each round because a callback may start or
        // destroy timers, and an entry that repeats can fall due several times in one advance.
        for (;;) {
            auto next =
                std::min_element(m_entries.begin(), m_entries.end(),
                                 [](const auto& a, const auto& b) { return a->due < b->due; });
            // A timer due exactly at the target still fires, so advance(15) is enough for a 15
            // second timer and advance(14.9) is not.
            if (next == m_entries.end() || (*next)->due > at)
                break;
            // This copy keeps the entry, and the function being run, alive when the callback
            // destroys its own handle and so takes the entry off the list.
            std::shared_ptr<Entry> entry = *next;
            m_clock.set(entry->due);
            // The next due time is set before the callback runs, counted from the planned time and
            // not from the target. A 15 second timer advanced by 60 therefore fires at 15, 30, 45
            // and 60, and the callback sees the clock at each of those readings.
            entry->due += entry->interval;
            entry->fire();
        }
        // The clock ends at the target even when the last timer fired earlier or none was due.
        m_clock.set(at);
    }
    void advance(double seconds) { advanceTo(m_clock.now() + seconds); }

    // Counts the handles still alive, which lets a test see that a finished or replaced deferral
    // has dropped its timer.
    [[nodiscard]] int running() const { return int(m_entries.size()); }

private:
    // Shared between the list, which schedules it, and the handle, which identifies it for
    // removal.
    struct Entry {
        double due;
        double interval;
        std::function<void()> fire;
    };
    // Ends its timer on destruction by removing the one entry with the same pointer. It refers
    // back to the ManualTimers object, which must therefore outlive the handles it gave out.
    class Handle final : public UpdateTimer {
    public:
        Handle(ManualTimers& owner, std::shared_ptr<Entry> entry)
            : m_owner(owner), m_entry(std::move(entry)) {}
        ~Handle() override { m_owner.m_entries.remove(m_entry); }

    private:
        ManualTimers& m_owner;
        std::shared_ptr<Entry> m_entry;
    };

    ManualClock& m_clock;
    std::list<std::shared_ptr<Entry>> m_entries;
};

// Reads the clock the model runs on, which the model owns.
class SharedClock final : public Clock {
public:
    // UpdateServices takes a shared pointer to a clock, while the harness clock belongs to the
    // model's side. This wrapper can be shared freely but holds a plain reference, so it must not
    // be read after the harness clock is gone.
    explicit SharedClock(const ManualClock& clock) : m_clock(clock) {}
    double now() const override { return m_clock.now(); }

private:
    const ManualClock& m_clock;
};

// An updater that records what it was asked and hands the test its hooks.
class FakeUpdater final : public Updater {
public:
    FakeUpdater(UpdaterDelegate& told, std::function<void()> relaunchHook)
        : delegate(told), relaunch(std::move(relaunchHook)) {}

    // Public so that a test can act as the updater: calling `relaunch` is what a real backend does
    // once the new program is in place.
    UpdaterDelegate& delegate;
    std::function<void()> relaunch;
    bool checks = false;
    bool downloads = false;
    bool can = false;
    bool startSucceeds = true;
    // `starts`, `userChecks` and `installs` only count. A check or an installation stays open
    // until the test emits the signal that ends it.
    int starts = 0;
    int userChecks = 0;

    bool automaticallyChecksForUpdates() const override { return checks; }
    void setAutomaticallyChecksForUpdates(bool value) override { checks = value; }
    bool automaticallyDownloadsUpdates() const override { return downloads; }
    void setAutomaticallyDownloadsUpdates(bool value) override { downloads = value; }
    bool canCheckForUpdates() const override { return can; }
    QCoro::Task<bool> startUpdater() override {
        ++starts;
        co_return startSucceeds;
    }
    void checkForUpdates() override { ++userChecks; }
    void installUpdate() override { ++installs; }
    int installs = 0;

    void setCan(bool value) {
        // The value is stored before the signal goes out, so a slot that asks canCheckForUpdates
        // at once gets the new answer.
        can = value;
        Q_EMIT canCheckForUpdatesChanged();
    }
};

// The first entry is the program itself, as in argv. A restart passes on only what follows it,
// which is why the tests expect "/usr/bin/hourward --background" with the path once.
const QStringList kArguments{QStringLiteral("/usr/bin/hourward"), QStringLiteral("--background")};

class UpdateManagerTest : public ModelTest {
public:
    using ModelTest::model;

    void SetUp() override {
        ModelTest::SetUp();
        // The manager's services take ownership of the timers below; this raw pointer stays usable
        // until TearDown resets the manager.
        m_timers = new ManualTimers(*m_clock);
        UpdateServices updates;
        updates.clock = std::make_shared<SharedClock>(*m_clock);
        updates.timers.reset(m_timers);
        updates.program = QStringLiteral("/usr/bin/hourward");
        updates.version = QStringLiteral("1.4");
        updates.buildNumber = QStringLiteral("27");
        // Records the restart and returns, where the real call would replace the process. Tests
        // can therefore go on after a relaunch and check that it happened once.
        updates.execute = [this](const QString& program, const QStringList& arguments) {
            executed.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        };
        updates.makeUpdater = [this](UpdaterDelegate& delegate, const QString&,
                                     std::function<void()> relaunch) {
            ++controllersMade;
            auto updater = std::make_unique<FakeUpdater>(delegate, std::move(relaunch));
            // Copied when the updater is made, so a test that wants a failing start has to clear
            // `startSucceeds` before startManager().
            updater->startSucceeds = startSucceeds;
            m_updater = updater.get();
            return updater;
        };
        // An empty optional lets the candidate start; a text is the reason for refusing it. The
        // member is read at each call, so a test can change the answer between two relaunches.
        updates.checkCandidate = [this](const QString&) {
            return candidateRefusal;
        };
        updates.keyringWritesUnderWay = [this] {
            return keyringWrites;
        };
        updates.notify = [this](const QString& summary, const QString& body,
                                std::function<void()> install) {
            // The summary and body are joined as "summary: body". An install callback is kept only
            // when one is offered, so a later notification without one leaves the earlier offer in
            // place.
            notifications.append(summary + QStringLiteral(": ") + body);
            if (install)
                offeredInstall = std::move(install);
        };
        m_manager = std::make_unique<UpdateManager>(std::move(updates));
    }

    void TearDown() override {
        // The manager goes first because its clock wrapper and its timers refer to the harness
        // clock, which the base class is about to take down.
        m_manager.reset();
        ModelTest::TearDown();
    }

    // The model with one meeting that starts `in` seconds from now.
    Meeting startWithMeetingIn(double in) {
        // A negative `in` gives a meeting that has already begun. The snapshot has to be in place
        // before start(), so that the model has the meeting from its first reading.
        const Meeting meeting = videoMeeting(QStringLiteral("standup"), m_clock->now() + in);
        m_fantastical->snapshot = snapshotOf({meeting});
        start();
        return meeting;
    }
    void startManager() {
        manager().start(&model(), kArguments);
        // updater() dereferences this pointer, so the missing controller is reported here. The
        // assertion leaves only this helper, not the test that called it.
        ASSERT_NE(m_updater, nullptr);
    }

    UpdateManager& manager() { return *m_manager; }
    FakeUpdater& updater() { return *m_updater; }

    ManualTimers* m_timers = nullptr;
    std::unique_ptr<UpdateManager> m_manager;
    FakeUpdater* m_updater = nullptr;
    bool startSucceeds = true;
    int controllersMade = 0;
    QStringList executed;
    std::optional<QString> candidateRefusal;
    QStringList keyringWrites;
    QStringList notifications;
    std::function<void()> offeredInstall;
};

TEST_F(UpdateManagerTest, StartsOneControllerAndMirrorsTheUpdater) {
    start();
    QSignalSpy checksChanged(&manager(), &UpdateManager::automaticallyChecksChanged);
    startManager();
    // The repeated start must neither build a second controller nor start the first one again.
    manager().start(&model(), kArguments);

    EXPECT_EQ(controllersMade, 1);
    EXPECT_EQ(updater().starts, 1);
    EXPECT_EQ(manager().controller(), m_updater);
    // The updater's stored preferences replace the initial ones.
    EXPECT_FALSE(manager().automaticallyChecks());
    EXPECT_FALSE(manager().automaticallyDownloads());
    EXPECT_EQ(checksChanged.count(), 1);
    manager().setAutomaticallyDownloads(true);
    EXPECT_TRUE(updater().downloads);

    EXPECT_FALSE(manager().canCheckForUpdates());
    QSignalSpy canChanged(&manager(), &UpdateManager::canCheckForUpdatesChanged);
    updater().setCan(true);
    // The manager passes the change on by its own signal, which may come later than the updater's,
    // hence the wait before reading the value.
    ASSERT_TRUE(canChanged.wait(5000));
    EXPECT_TRUE(manager().canCheckForUpdates());

    manager().checkForUpdates();
    EXPECT_EQ(updater().userChecks, 1);
    EXPECT_TRUE(model().notice().isEmpty());
}

TEST_F(UpdateManagerTest, NoControllerInAPreviewRunOrWithoutABackend) {
    start();
    // Here a backend is available and "--preview" alone keeps it from being made. The second half
    // of the test has the ordinary arguments but no makeUpdater, and must end the same way.
    manager().start(&model(), {QStringLiteral("hourward"), QStringLiteral("--preview")});
    EXPECT_EQ(controllersMade, 0);
    EXPECT_EQ(manager().controller(), nullptr);
    manager().checkForUpdates();
    EXPECT_FALSE(manager().canCheckForUpdates());

    UpdateServices withoutBackend;
    withoutBackend.clock = std::make_shared<SharedClock>(*m_clock);
    withoutBackend.timers = std::make_unique<ManualTimers>(*m_clock);
    UpdateManager plain(std::move(withoutBackend));
    plain.start(&model(), kArguments);
    EXPECT_EQ(plain.controller(), nullptr);
    plain.checkForUpdates();
    EXPECT_FALSE(plain.canCheckForUpdates());
    EXPECT_EQ(plain.versionDescription(), QStringLiteral("Version Development (0)"));
    EXPECT_EQ(manager().versionDescription(), QStringLiteral("Version 1.4 (27)"));
}

TEST_F(UpdateManagerTest, TheSystemServicesFollowTheBuild) {
    start();
    UpdateManager system(UpdateServices::system());
    // The expected values are compiled in as macros. An empty build number is shown as 0, so the
    // description keeps its "Version x (n)" form.
    const QString build = QStringLiteral(HOURWARD_EXPECTED_BUILD_NUMBER);
    EXPECT_EQ(system.versionDescription(), QStringLiteral("Version %1 (%2)")
                                               .arg(QStringLiteral(HOURWARD_EXPECTED_VERSION),
                                                    build.isEmpty() ? QStringLiteral("0") : build));
    system.start(&model(), kArguments);
    EXPECT_EQ(system.controller() != nullptr, HOURWARD_EXPECTS_UPDATER);
}

TEST_F(UpdateManagerTest, AFailedStartLeavesTheNoticeAndTheController) {
    startSucceeds = false;
    start();
    startManager();
    // The start is a coroutine whose result the manager handles on its own, so the notice is
    // waited for and not read straight after startManager().
    EXPECT_TRUE(eventually([&] { return !model().notice().isEmpty(); }));
    EXPECT_EQ(model().notice(),
              QStringLiteral("Updates could not start. Your meeting reminders are still running."));
    EXPECT_NE(manager().controller(), nullptr);
}

// Whether update work waits, in the situations that decide it, for all three hooks.
struct AttentionCase {
    const char* name;
    // Brings the model into the situation; it runs before the manager is started.
    std::function<void(UpdateManagerTest&)> arrange;
    bool waits;
};

// Makes GoogleTest print the case's name in its messages where it would otherwise dump the bytes
// of the struct.
void PrintTo(const AttentionCase& c, std::ostream* out) {
    *out << c.name;
}

class UpdateManagerAttention : public UpdateManagerTest,
                               public ::testing::WithParamInterface<AttentionCase> {};

struct AttentionArrangements {
    static void nothingNear(UpdateManagerTest& test) { test.startWithMeetingIn(3600); }
    // The meeting is an hour away, which by itself holds nothing back, so the alert on screen is
    // the only reason to wait.
    static void alertOnScreen(UpdateManagerTest& test) {
        const Meeting later = test.startWithMeetingIn(3600);
        test.model().show(later);
    }
    static void unacknowledgedInFourMinutes(UpdateManagerTest& test) {
        test.startWithMeetingIn(240);
    }
    static void acknowledgedInFourMinutes(UpdateManagerTest& test) {
        const Meeting meeting = test.startWithMeetingIn(240);
        ASSERT_TRUE(finish(test.model().acknowledge(meeting.id)));
    }
    static void startedAMinuteAgo(UpdateManagerTest& test) { test.startWithMeetingIn(-60); }
    // Together with the 240 second case this brackets the limit: four minutes ahead waits, six
    // does not. The test body moves the clock by 30 seconds, which leaves this meeting 330 seconds
    // away at the end, still outside the limit.
    static void sixMinutesAway(UpdateManagerTest& test) { test.startWithMeetingIn(360); }
};

TEST_P(UpdateManagerAttention, ChecksRelaunchesAndInstallationsWaitOnlyWhileAMeetingNeedsIt) {
    const AttentionCase& c = GetParam();
    c.arrange(*this);
    // A failed assertion inside `arrange` returns only from that function, so the test has to stop
    // itself here.
    if (HasFatalFailure())
        return;
    startManager();

    // No value means the check may go ahead; otherwise the text is the reason shown to the user.
    const std::optional<QString> refusal = manager().mayPerformUpdateCheck();
    if (c.waits) {
        EXPECT_EQ(refusal,
                  QStringLiteral("Updates will resume after your meeting reminder is handled."));
    } else {
        EXPECT_FALSE(refusal.has_value());
    }

    int relaunches = 0;
    // True means the manager has kept the callback and will run it later. False leaves the
    // relaunch to the caller, and the manager then neither keeps the callback nor starts a timer.
    EXPECT_EQ(manager().shouldPostponeRelaunch([&] { ++relaunches; }), c.waits);
    EXPECT_EQ(m_timers->running(), c.waits ? 1 : 0);
    // One retry passes. In the waiting cases the meeting still needs attention at that moment, so
    // the count stays at zero there too.
    m_timers->advance(15);
    EXPECT_EQ(relaunches, 0) << "a relaunch is the updater's to run when not postponed";

    int installs = 0;
    // Unlike a relaunch, an installation is taken on in both kinds of case. With nothing to wait
    // for it runs at the 15 second mark; otherwise that retry finds the meeting unhandled and the
    // installation stays pending.
    EXPECT_TRUE(manager().willInstallUpdateOnQuit([&] { ++installs; }));
    m_timers->advance(15);
    EXPECT_EQ(installs, c.waits ? 0 : 1);
    EXPECT_EQ(manager().hasPendingInstallation(), c.waits);
    EXPECT_EQ(relaunches, 0) << "the later deferral replaced the postponed relaunch";
}

INSTANTIATE_TEST_SUITE_P(
    Situations, UpdateManagerAttention,
    ::testing::Values(
        AttentionCase{"NothingNear", &AttentionArrangements::nothingNear, false},
        AttentionCase{"AlertOnScreen", &AttentionArrangements::alertOnScreen, true},
        AttentionCase{"UnacknowledgedInFourMinutes",
                      &AttentionArrangements::unacknowledgedInFourMinutes, true},
        AttentionCase{"AcknowledgedInFourMinutes",
                      &AttentionArrangements::acknowledgedInFourMinutes, false},
        AttentionCase{"StartedAMinuteAgo", &AttentionArrangements::startedAMinuteAgo, true},
        AttentionCase{"SixMinutesAway", &AttentionArrangements::sixMinutesAway, false}),
    [](const ::testing::TestParamInfo<AttentionCase>& paramInfo) { return paramInfo.param.name; });

// Every way a check the user started can end is shown in the settings card, and also as a
// notification when the check came from the tray.
TEST_F(UpdateManagerTest, EveryCheckEndsWithAVisibleAnswer) {
    struct Case {
        const char* name;
        UpdateCheckResult result;
        QString status;
        QString version;
    };
    // The order matters: "found" is last, so the loop ends with version 1.5-1 available and an
    // install callback in hand. It also means the tray round begins with "up to date" right after
    // a find, which shows that the old version is cleared.
    const Case cases[] = {
        {"up to date", {UpdateCheckResult::Kind::upToDate, {}}, "Hourward is up to date.", {}},
        {"failed",
         {UpdateCheckResult::Kind::failed, "No network connection"},
         "The check for updates failed. No network connection",
         {}},
        {"found",
         {UpdateCheckResult::Kind::found, "1.5-1"},
         "Hourward 1.5-1 is available.",
         "1.5-1"},
    };
    start();
    startManager();
    for (const bool fromTray : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fromTray ? " from the tray" : " in settings"));
            notifications.clear();
            // Made anew in each round, so the count covers this check alone: at least one change
            // when it begins and one when it ends.
            QSignalSpy changes(&manager(), &UpdateManager::checkStatusChanged);
            const int checks = updater().userChecks;
            if (fromTray)
                manager().checkForUpdatesFromTray();
            else
                manager().checkForUpdates();
            EXPECT_EQ(updater().userChecks, checks + 1);
            EXPECT_EQ(manager().checkStatus(), QStringLiteral("Checking for updates…"));
            // A second request while one runs starts nothing more.
            manager().checkForUpdates();
            EXPECT_EQ(updater().userChecks, checks + 1);

            // The fake leaves the check open, so this emission is what ends it. Until then the
            // status stays at "Checking for updates…" and the second request above is ignored.
            Q_EMIT updater().checkFinished(c.result);
            EXPECT_EQ(manager().checkStatus(), c.status);
            EXPECT_EQ(manager().availableVersion(), c.version);
            EXPECT_GE(changes.count(), 2);
            EXPECT_EQ(notifications,
                      fromTray ? QStringList{"Hourward updates: " + c.status} : QStringList{});
        }
    }
    // "Install" in the tray's notification (the last check found an update) installs what was
    // found, as the card's button does.
    ASSERT_TRUE(offeredInstall);
    // Calling an empty std::function throws, which is why its presence is asserted first.
    offeredInstall();
    EXPECT_EQ(updater().installs, 1);
    EXPECT_EQ(manager().checkStatus(), QStringLiteral("Installing Hourward 1.5-1…"));
    Q_EMIT updater().installFailed(QStringLiteral("Download failed"));
    EXPECT_EQ(manager().checkStatus(),
              QStringLiteral("The update could not be installed. Download failed"));
    // The failure above used up the found version, so a new check would have to find one before an
    // installation can be asked for again. The count therefore stays at 1.
    manager().installUpdate();
    EXPECT_EQ(updater().installs, 1) << "nothing is left to install";
}

TEST_F(UpdateManagerTest, WithoutAnUpdaterACheckFromTheTraySaysSo) {
    start();
    manager().start(&model(), {QStringLiteral("/usr/bin/hourward"), QStringLiteral("--preview")});
    // With no updater the manager has to give the answer itself, and a request from the tray must
    // still produce exactly one notification.
    manager().checkForUpdatesFromTray();
    EXPECT_EQ(manager().checkStatus(),
              QStringLiteral(
                  "The check for updates failed. This copy of Hourward is not updated from here."));
    EXPECT_EQ(notifications.size(), 1);
}

TEST_F(UpdateManagerTest, AProgramThatFailsItsCheckIsNotStarted) {
    start();
    startManager();
    candidateRefusal = QStringLiteral("it did not answer --version in time");
    updater().relaunch();
    EXPECT_TRUE(executed.isEmpty());
    EXPECT_EQ(model().notice(), UpdateManager::candidateRefusedNotice);

    // The refusal is not remembered: the same hook is called again, the candidate is checked
    // again, and this time the restart goes through.
    candidateRefusal.reset();
    updater().relaunch();
    EXPECT_EQ(executed, QStringList{QStringLiteral("/usr/bin/hourward --background")});
}

// The new program reads the keyring as this one leaves it: a save still waiting (for the user to
// unlock the keyring) is named, and the restart follows once it has ended.
TEST_F(UpdateManagerTest, TheRestartWaitsForTheKeyringsSaves) {
    start();
    startManager();
    keyringWrites = QStringList{QStringLiteral("manual-meetings")};
    updater().relaunch();
    // Leaves the manager time to restart by mistake before the list is checked; a look straight
    // after the call could miss a late restart.
    idle(1200);
    EXPECT_TRUE(executed.isEmpty());
    EXPECT_EQ(model().notice(), ModelTexts::restartWaitsForKeyring(keyringWrites));
    // The first comparison ties the notice to the shared text function, the second fixes the
    // wording, in which "manual-meetings" appears as "the added meetings".
    EXPECT_EQ(model().notice(), QStringLiteral("Hourward restarts into the update once your "
                                               "keyring has saved the added meetings."));

    keyringWrites.clear();
    // The harness clock is not moved here, so the manual timers cannot be what brings the restart;
    // it has to follow in real time once the list is empty.
    ASSERT_TRUE(eventually([&] { return !executed.isEmpty(); }));
    EXPECT_EQ(executed, QStringList{QStringLiteral("/usr/bin/hourward --background")});
}

TEST_F(UpdateManagerTest, ADeferredRestartAndADeferredInstallationWaitSideBySide) {
    const Meeting meeting = startWithMeetingIn(240);
    startManager();
    int installs = 0;
    // The updater's own relaunch hook is handed over, so a retry that succeeds goes through the
    // manager's full restart and shows up in `executed`.
    ASSERT_TRUE(manager().shouldPostponeRelaunch(updater().relaunch));
    ASSERT_TRUE(manager().willInstallUpdateOnQuit([&] { ++installs; }));
    EXPECT_TRUE(manager().hasPendingRelaunch());
    EXPECT_TRUE(manager().hasPendingInstallation());

    ASSERT_TRUE(finish(model().acknowledge(meeting.id)));
    // Both deferrals were asked for at the same clock reading, so a single step of 15 seconds
    // makes both of them due.
    m_timers->advance(15);
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(executed, QStringList{QStringLiteral("/usr/bin/hourward --background")});
}

TEST_F(UpdateManagerTest, ARefusedUserCheckShowsWhyOnTheModel) {
    const Meeting meeting = startWithMeetingIn(3600);
    model().show(meeting);
    startManager();
    // The alert on screen guarantees a refusal, so the optional holds a text. Emitting it as the
    // updater would must place it on the model's notice.
    Q_EMIT updater().messageForUser(*manager().mayPerformUpdateCheck());
    EXPECT_EQ(model().notice(),
              QStringLiteral("Updates will resume after your meeting reminder is handled."));
}

TEST_F(UpdateManagerTest, APostponedRelaunchRunsAtTheFirstRetryAfterTheAcknowledgment) {
    const Meeting meeting = startWithMeetingIn(240);
    startManager();
    const double asked = m_clock->now();

    ASSERT_TRUE(manager().shouldPostponeRelaunch(updater().relaunch));
    // Passes the first retry, at 15 seconds. The meeting is then 225 seconds away and
    // unacknowledged, so the relaunch is kept for the next one.
    m_timers->advanceTo(asked + 20);
    EXPECT_TRUE(executed.isEmpty());

    ASSERT_TRUE(finish(model().acknowledge(meeting.id)));
    // The acknowledgment came at 20 seconds, but it does not trigger the relaunch itself; the
    // retry at 30 does.
    m_timers->advanceTo(asked + 29.9);
    EXPECT_TRUE(executed.isEmpty()) << "nothing happens between retries";
    m_timers->advanceTo(asked + 30);
    EXPECT_EQ(executed, QStringList{QStringLiteral("/usr/bin/hourward --background")});
    // The acknowledgment reached the ledger before the process was replaced.
    QFile ledger(ledgerPath());
    ASSERT_TRUE(ledger.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ledger.readAll().contains(meeting.id.toUtf8()));
    // A relaunch that has run gives up its timer, so a further minute must not restart the program
    // a second time.
    EXPECT_EQ(m_timers->running(), 0);
    m_timers->advance(60);
    EXPECT_EQ(executed.size(), 1);
}

TEST_F(UpdateManagerTest, InstallingOnQuitWaitsFifteenSecondsEvenWithNothingPending) {
    start();
    startManager();
    const double asked = m_clock->now();
    int installs = 0;

    ASSERT_TRUE(manager().willInstallUpdateOnQuit([&] { ++installs; }));
    EXPECT_EQ(installs, 0);
    // Stops just short of the delay to show that it is a full 15 seconds, although no meeting
    // stands in the way.
    m_timers->advanceTo(asked + 14.9);
    EXPECT_EQ(installs, 0);
    m_timers->advanceTo(asked + 15);
    EXPECT_EQ(installs, 1);
    m_timers->advance(45);
    EXPECT_EQ(installs, 1);
    EXPECT_FALSE(manager().hasPendingInstallation());
}

TEST_F(UpdateManagerTest, ASecondDeferralReplacesTheFirst) {
    start();
    startManager();
    QStringList ran;

    ASSERT_TRUE(manager().willInstallUpdateOnQuit([&] { ran.append(QStringLiteral("first")); }));
    // The first request would be due at 15 seconds; the second, made at 10, is due at 25. The
    // steps below stop at 24, where a surviving first request would already have run, and then at
    // 25.
    m_timers->advance(10);
    ASSERT_TRUE(manager().willInstallUpdateOnQuit([&] { ran.append(QStringLiteral("second")); }));
    EXPECT_EQ(m_timers->running(), 1);
    // The second starts its own 15 seconds.
    m_timers->advance(14);
    EXPECT_TRUE(ran.isEmpty());
    m_timers->advance(1);
    EXPECT_EQ(ran, QStringList{QStringLiteral("second")});
    m_timers->advance(60);
    EXPECT_EQ(ran, QStringList{QStringLiteral("second")});
}

TEST_F(UpdateManagerTest, WithTheModelGoneUpdateWorkWaits) {
    start();
    startManager();
    int installs = 0;
    ASSERT_TRUE(manager().willInstallUpdateOnQuit([&] { ++installs; }));
    // Ends the model while an installation is pending. Without a model the manager cannot tell
    // whether a meeting needs attention, and it answers by waiting: the four retries in the next
    // 60 seconds install nothing.
    stop();
    EXPECT_TRUE(manager().mayPerformUpdateCheck().has_value());
    m_timers->advance(60);
    EXPECT_EQ(installs, 0);
}

TEST_F(UpdateManagerTest, TheRelaunchClosesTheAlertAndKeepsTheStartFlags) {
    const Meeting meeting = startWithMeetingIn(3600);
    model().show(meeting);
    startManager();
    const int closes = m_panels->closes;
    // The hook is called directly, without asking shouldPostponeRelaunch first, so the restart
    // goes ahead despite the alert and has to close it on the way, exactly once.
    updater().relaunch();
    EXPECT_FALSE(model().overlay().visible());
    EXPECT_EQ(m_panels->closes, closes + 1);
    EXPECT_EQ(executed, QStringList{QStringLiteral("/usr/bin/hourward --background")});
}

// The whole path of an update installed by any tool: the program replaced on disk, noticed by
// the PackageKit backend, and the relaunch held back by the manager until the meeting is handled.
TEST_F(UpdateManagerTest, AReplacedProgramRelaunchesOnlyOnceTheMeetingIsHandled) {
    PackageKitStandin standin;
    ASSERT_TRUE(standin.busReady());
    ASSERT_TRUE(standin.startDaemon(QJsonObject{}));
    const QString program = standin.folder() + QStringLiteral("/hourward");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program));

    // This manager gets timers of its own, so the steps below go through `timers`; the fixture's
    // `m_timers` would not reach it. The pointer is valid while `packaged` lives.
    auto* timers = new ManualTimers(*m_clock);
    auto clock = std::make_shared<SharedClock>(*m_clock);
    UpdateServices updates;
    updates.clock = clock;
    updates.timers.reset(timers);
    updates.program = program;
    // The staged copy is /bin/false, which its own self-check would refuse; that check has its
    // own test.
    updates.checkCandidate = [](const QString&) {
        return std::optional<QString>();
    };
    updates.execute = [this](const QString& path, const QStringList& arguments) {
        executed.append(path + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
    };
    updates.makeUpdater = [&](UpdaterDelegate& delegate, const QString& path,
                              std::function<void()> relaunch) -> std::unique_ptr<Updater> {
        PackageKitUpdater::Options options{
            standin.bus(),
            std::make_unique<UpdatePreferences>(standin.folder() + QStringLiteral("/settings")),
            clock, path, std::move(relaunch)};
        // A short settle time keeps the real wait after the replacement brief, and a first check a
        // day away stays out of the test's run.
        options.settleTime = std::chrono::milliseconds(100);
        options.firstCheck = std::chrono::hours(24);
        return std::make_unique<PackageKitUpdater>(delegate, std::move(options));
    };
    UpdateManager packaged(std::move(updates));
    const Meeting meeting = startWithMeetingIn(240);
    packaged.start(&model(), kArguments);
    // The backend has to be up and running before the program is replaced, so that the change
    // happens under its eyes.
    ASSERT_TRUE(eventually([&] { return packaged.canCheckForUpdates(); }));

    const QString staged = program + QStringLiteral(".dpkg-new");
    // Copied beside the program and then renamed over it, so the path changes from the old file to
    // the complete new one in a single step, with no half-written program in between.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/false"), staged));
    ASSERT_EQ(
        ::rename(QFile::encodeName(staged).constData(), QFile::encodeName(program).constData()), 0);
    // Covers the way from the file change through the backend to the manager, which holds the
    // relaunch because the meeting is four minutes away.
    ASSERT_TRUE(eventually([&] { return packaged.hasPendingRelaunch(); }));
    timers->advance(15);
    EXPECT_TRUE(executed.isEmpty());

    ASSERT_TRUE(finish(model().acknowledge(meeting.id)));
    // The first retry, at 15 seconds, found the meeting unhandled; this step reaches the second,
    // at 30, after the acknowledgment.
    timers->advance(15);
    EXPECT_EQ(executed, QStringList{program + QStringLiteral(" --background")});
}

} // namespace
