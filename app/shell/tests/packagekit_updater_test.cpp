#include "app/shell/packagekit_updater.h"

#include "packagekit_standin.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest looks for PrintTo in the namespace of the printed type, so this one stands outside
// the unnamed namespace below. The kind is used as an index, so the texts must keep the order of
// the enum's values.
void PrintTo(const UpdateCheckResult& result, std::ostream* out) {
    static const char* const kinds[] = {"up to date", "found", "failed"};
    *out << kinds[int(result.kind)] << " " << result.detail.toStdString();
}

namespace {

// A PackageKit package id holds name, version, architecture and origin, separated by semicolons.
// The second part, "1.5-1", is what the user is expected to be shown.
const QString kUpdate = QStringLiteral("hourward;1.5-1;amd64;debian-security");
const QString kOther = QStringLiteral("libfoo1;2.0-3;amd64;debian");
// PackageKit's "normal" update.
constexpr int kNormal = 5;

// Answers as the test tells it and keeps what it was handed.
class RecordingDelegate final : public UpdaterDelegate {
public:
    // When set, every check is refused with this text as the reason; empty lets checks go ahead.
    std::optional<QString> refusal;
    // When true, the delegate keeps the installation for itself, and nothing is installed until
    // the test calls heldInstallation. When false, the updater goes on by itself.
    bool takeInstallations = false;
    bool postponeRelaunch = false;
    int checksAsked = 0;
    int installationsOffered = 0;
    int relaunchesAsked = 0;
    // Empty until an installation is offered while takeInstallations is true; calling it before
    // that would throw std::bad_function_call.
    std::function<void()> heldInstallation;

    std::optional<QString> mayPerformUpdateCheck() override {
        ++checksAsked;
        return refusal;
    }
    // The callback handed over is dropped, so a postponed relaunch stays postponed for the rest of
    // the test.
    bool shouldPostponeRelaunch(std::function<void()>) override {
        ++relaunchesAsked;
        return postponeRelaunch;
    }
    bool willInstallUpdateOnQuit(std::function<void()> installNow) override {
        ++installationsOffered;
        if (takeInstallations)
            heldInstallation = std::move(installNow);
        return takeInstallations;
    }
};

// One update as the scenario lists it: kind of update, package id, summary.
QJsonArray package(int info, const QString& id) {
    return QJsonArray{info, id, QStringLiteral("Meeting reminders")};
}

class PackageKitUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_standin.busReady());
        m_program = m_standin.folder() + QStringLiteral("/hourward");
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), m_program));
        m_newProgram = m_standin.folder() + QStringLiteral("/hourward-new");
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/false"), m_newProgram));
    }

    // The updater over the stand-in; `scenario` absent means no daemon on the bus.
    void build(std::optional<QJsonObject> scenario,
               std::chrono::milliseconds firstCheck = std::chrono::hours(24)) {
        if (scenario) {
            ASSERT_TRUE(m_standin.startDaemon(*scenario));
        }
        PackageKitUpdater::Options options{
            m_standin.bus(),
            std::make_unique<UpdatePreferences>(m_standin.folder() + QStringLiteral("/settings")),
            m_clock, m_program, [this] {
                ++m_relaunches;
                if (m_relaunch)
                    m_relaunch();
            }};
        // Tests that expect no relaunch wait 300 ms before looking, three times this span.
        options.settleTime = std::chrono::milliseconds(100);
        // Unless a test says otherwise, it runs every check itself.
        options.firstCheck = firstCheck;
        // The same span serves as first delay and as interval. With the default of 24 hours no
        // timed check falls within a test; with 50 ms several follow each other quickly.
        options.checkInterval = firstCheck;
        // Read here once, so a test that wants another deadline has to set m_checkDeadline before
        // it calls build().
        options.checkDeadline = m_checkDeadline;
        // On a second build() the new updater is made first, and the assignment then destroys the
        // former one.
        m_updater = std::make_unique<PackageKitUpdater>(m_delegate, std::move(options));
    }
    // waitFor() runs an event loop until the coroutine is done, so replies from the bus still
    // arrive while the test blocks here.
    bool startUpdater() { return QCoro::waitFor(m_updater->startUpdater()); }
    void check(PackageKitUpdater::CheckKind kind) { QCoro::waitFor(m_updater->check(kind)); }
    // A scenario with the hourward update and another package's, whose installation puts the new
    // program in place.
    QJsonObject updateScenario() const {
        // The other package comes first, so an updater that simply took the first entry would fail
        // the tests that expect version 1.5-1.
        return QJsonObject{
            {QStringLiteral("updates"),
             QJsonArray{package(kNormal, kOther), package(kNormal, kUpdate)}},
            {QStringLiteral("install"), QJsonObject{{QStringLiteral("source"), m_newProgram},
                                                    {QStringLiteral("target"), m_program}}}};
    }
    // Keeps processing events while it waits, and gives false if the condition still does not hold
    // after 10 seconds.
    bool eventually(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 10000);
    }
    // Starts a check as the user does and waits for its answer.
    std::optional<UpdateCheckResult> userCheck() {
        std::optional<UpdateCheckResult> answer;
        // Connected before the check starts, so that even an answer given at once is heard.
        const QMetaObject::Connection heard =
            QObject::connect(m_updater.get(), &Updater::checkFinished, m_updater.get(),
                             [&answer](const UpdateCheckResult& result) { answer = result; });
        m_updater->checkForUpdates();
        eventually([&] { return answer.has_value(); });
        // The lambda refers to the local variable answer. Left connected, a later check would
        // write to it after this method has returned.
        QObject::disconnect(heard);
        return answer;
    }

    PackageKitStandin m_standin;
    // Time stands still until a test calls advance(), which lets a day pass without waiting.
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>(1'900'000'000);
    RecordingDelegate m_delegate;
    std::unique_ptr<PackageKitUpdater> m_updater;
    QString m_program;
    QString m_newProgram;
    int m_relaunches = 0;
    // What else a relaunch does in a test.
    std::function<void()> m_relaunch;
    std::chrono::milliseconds m_checkDeadline = std::chrono::minutes(1);
};

TEST_F(PackageKitUpdaterTest, AMissingOrRefusingDaemonFailsTheStart) {
    build(std::nullopt);
    EXPECT_FALSE(startUpdater());
    EXPECT_FALSE(m_updater->canCheckForUpdates());
    m_updater->checkForUpdates();
    // The delegate is not even asked: without a started updater a user's check ends before that
    // point.
    EXPECT_EQ(m_delegate.checksAsked, 0);

    build(QJsonObject{{QStringLiteral("refuse"), true}});
    EXPECT_FALSE(startUpdater());
    // The refusing daemon sees the one call made at the start, and no transaction is created.
    EXPECT_EQ(m_standin.methods(), QStringList{QStringLiteral("Get")});
}

TEST_F(PackageKitUpdaterTest, WithoutTheDaemonAReplacedProgramStillRelaunches) {
    build(std::nullopt);
    ASSERT_FALSE(startUpdater());
    // QFile::copy() does not overwrite, so the old program has to be removed first. The relaunch
    // that follows shows that the file is watched even though the start failed.
    ASSERT_TRUE(QFile::remove(m_program));
    ASSERT_TRUE(QFile::copy(m_newProgram, m_program));
    ASSERT_TRUE(eventually([&] { return m_relaunches == 1; }));
    EXPECT_EQ(m_delegate.relaunchesAsked, 1);
}

TEST_F(PackageKitUpdaterTest, ChecksRunOnTheirOwnOnlyWhileSwitchedOn) {
    build(QJsonObject{}, std::chrono::milliseconds(50));
    ASSERT_TRUE(startUpdater());
    // Two calls rather than one, which shows that the timer repeats after the first check.
    ASSERT_TRUE(eventually(
        [&] { return m_standin.argumentsOf(QStringLiteral("GetUpdates")).size() >= 2; }));

    m_updater->setAutomaticallyChecksForUpdates(false);
    // A check already under way may still reach PackageKit.
    QTest::qWait(1000);
    // Counted only after the wait, so that a check begun before the switch is included. The next
    // 300 ms would hold six intervals of 50 ms, yet the number must not change.
    const qsizetype checks = m_standin.argumentsOf(QStringLiteral("GetUpdates")).size();
    QTest::qWait(300);
    EXPECT_EQ(m_standin.argumentsOf(QStringLiteral("GetUpdates")).size(), checks);
}

TEST_F(PackageKitUpdaterTest, ThePreferencesAreKeptInTheSettings) {
    const QString file = m_standin.folder() + QStringLiteral("/settings");
    {
        // A settings file that does not exist yet gives the defaults: checks on, downloads off, no
        // refresh recorded. The block ends this object before the updater opens the same file.
        UpdatePreferences fresh(file);
        EXPECT_TRUE(fresh.automaticallyChecks());
        EXPECT_FALSE(fresh.automaticallyDownloads());
        EXPECT_FALSE(fresh.lastRefresh().has_value());
    }
    build(QJsonObject{});
    m_updater->setAutomaticallyChecksForUpdates(false);
    m_updater->setAutomaticallyDownloadsUpdates(true);
    // The updater goes first, so the values below come from the file and not from a living object.
    m_updater.reset();

    UpdatePreferences stored(file);
    EXPECT_FALSE(stored.automaticallyChecks());
    EXPECT_TRUE(stored.automaticallyDownloads());
}

TEST_F(PackageKitUpdaterTest, AUserCheckShowsTheVersionAndInstallsTrustedOnlyOnInstall) {
    build(updateScenario());
    ASSERT_TRUE(startUpdater());
    EXPECT_TRUE(m_updater->canCheckForUpdates());

    EXPECT_EQ(userCheck(),
              (UpdateCheckResult{UpdateCheckResult::Kind::found, QStringLiteral("1.5-1")}));
    // Nothing is installed until the user presses "Install".
    QTest::qWait(200);
    EXPECT_FALSE(m_standin.methods().contains(QStringLiteral("UpdatePackages")));
    EXPECT_EQ(m_delegate.installationsOffered, 0);

    // takeInstallations is false, so the delegate is offered the installation, declines to keep
    // it, and the updater installs straight away.
    m_updater->installUpdate();
    ASSERT_TRUE(eventually([&] { return m_relaunches == 1; }));
    EXPECT_EQ(m_delegate.installationsOffered, 1);
    EXPECT_EQ(m_delegate.relaunchesAsked, 1);
    // The check and the installation each use a transaction of their own, and the hints are set on
    // it before the actual request.
    EXPECT_EQ(m_standin.methods(),
              (QStringList{"Get", "CreateTransaction", "SetHints", "GetUpdates",
                           "CreateTransaction", "SetHints", "UpdatePackages"}));
    const QList<QJsonArray> hints = m_standin.argumentsOf(QStringLiteral("SetHints"));
    EXPECT_EQ(hints.first().first().toArray(),
              (QJsonArray{"interactive=true", "background=false"}));
    // Any update ("none" filter), then only hourward's, only trusted.
    EXPECT_EQ(m_standin.argumentsOf(QStringLiteral("GetUpdates")),
              QList<QJsonArray>{QJsonArray{2}});
    EXPECT_EQ(m_standin.argumentsOf(QStringLiteral("UpdatePackages")),
              QList<QJsonArray>{(QJsonArray{2, QJsonArray{kUpdate}})});
    EXPECT_TRUE(eventually([&] { return m_updater->canCheckForUpdates(); }));
}

TEST_F(PackageKitUpdaterTest, TheRelaunchWaitsForTheInstallationToFinish) {
    QJsonObject scenario = updateScenario();
    // The program is in place long before the package manager is done.
    scenario.insert(QStringLiteral("finishAfter"), 1500);
    build(scenario);
    // Starts as true so that only a relaunch that really ran, with the updater free again, can
    // make it false. The daemon finishes after 1500 ms, far beyond the 100 ms settling time, so a
    // relaunch triggered by the file alone would come while the updater is still busy.
    bool busyAtRelaunch = true;
    m_relaunch = [&] {
        busyAtRelaunch = !m_updater->canCheckForUpdates();
    };
    ASSERT_TRUE(startUpdater());

    ASSERT_TRUE(userCheck().has_value());
    m_updater->installUpdate();
    ASSERT_TRUE(eventually([&] { return m_relaunches == 1; }));
    EXPECT_FALSE(busyAtRelaunch);
    EXPECT_EQ(m_delegate.relaunchesAsked, 1);
}

TEST_F(PackageKitUpdaterTest, ScheduledChecksRefreshTheListsOnceADayAndInstallOnlyWhenAllowed) {
    build(updateScenario());
    ASSERT_TRUE(startUpdater());
    EXPECT_FALSE(m_updater->automaticallyDownloadsUpdates());

    check(PackageKitUpdater::CheckKind::scheduled);
    // At 23 hours the second check still asks for updates but leaves the package lists alone, so
    // there are two GetUpdates calls and one RefreshCache. The extra 3600 seconds further down
    // complete the 24 hours, and the third check refreshes again.
    m_clock->advance(23 * 3600);
    check(PackageKitUpdater::CheckKind::scheduled);
    EXPECT_EQ(m_standin.argumentsOf(QStringLiteral("RefreshCache")),
              QList<QJsonArray>{QJsonArray{false}});
    EXPECT_EQ(m_standin.argumentsOf(QStringLiteral("GetUpdates")).size(), 2);
    // The update was found both times, but automatic downloads are off, so it is not offered for
    // installation.
    EXPECT_EQ(m_delegate.installationsOffered, 0);
    // Checks of its own run in the background and never ask for approval.
    EXPECT_EQ(m_standin.argumentsOf(QStringLiteral("SetHints")).first().first().toArray(),
              (QJsonArray{"interactive=false", "background=true"}));

    m_clock->advance(3600);
    m_updater->setAutomaticallyDownloadsUpdates(true);
    m_delegate.takeInstallations = true;
    check(PackageKitUpdater::CheckKind::scheduled);
    EXPECT_EQ(m_standin.argumentsOf(QStringLiteral("RefreshCache")).size(), 2);
    ASSERT_EQ(m_delegate.installationsOffered, 1);
    // Nothing is installed until the delegate runs the installation.
    EXPECT_FALSE(m_standin.methods().contains(QStringLiteral("UpdatePackages")));
    m_delegate.heldInstallation();
    ASSERT_TRUE(eventually([&] { return m_relaunches == 1; }));
    EXPECT_EQ(m_standin.argumentsOf(QStringLiteral("UpdatePackages")).size(), 1);
}

// A user-started check with nothing to install, an error reported, the daemon gone or too slow.
struct QuietCase {
    // Also becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    // Adds to the update scenario.
    QJsonObject changes;
    // What the user is told; after "found", the user presses "Install".
    UpdateCheckResult answer;
    // Why the installation failed, when it is tried.
    QString installFailure = {};
};

// Without this, GoogleTest would describe the parameter by its raw bytes.
void PrintTo(const QuietCase& c, std::ostream* out) {
    *out << c.name;
}

class PackageKitQuietCheck : public PackageKitUpdaterTest,
                             public ::testing::WithParamInterface<QuietCase> {};

TEST_P(PackageKitQuietCheck, NothingIsRelaunchedAndChecksCanRunAgain) {
    QJsonObject scenario = updateScenario();
    // insert() replaces a key that is already there, so a case can swap the whole list of updates
    // as well as add errors or delays.
    for (auto it = GetParam().changes.begin(); it != GetParam().changes.end(); ++it)
        scenario.insert(it.key(), it.value());
    // Half a second, set ahead of build(). The case whose daemon finishes after 5000 ms runs into
    // it.
    m_checkDeadline = std::chrono::milliseconds(500);
    build(scenario);
    ASSERT_TRUE(startUpdater());

    EXPECT_EQ(userCheck(), GetParam().answer);
    const bool installs = GetParam().answer.kind == UpdateCheckResult::Kind::found;
    // Created before the installation starts, so that an early failure signal is counted too.
    QSignalSpy installFailures(m_updater.get(), &Updater::installFailed);
    if (installs)
        m_updater->installUpdate();
    const QStringList checkCalls{"Get", "CreateTransaction", "SetHints", "GetUpdates"};
    const QStringList installCalls{"CreateTransaction", "SetHints", "UpdatePackages"};
    const QStringList expected = installs ? checkCalls + installCalls : checkCalls;
    // The whole sequence has to match, so an extra or repeated call fails the test as surely as a
    // lacking one: four calls for a check alone, seven with an installation.
    ASSERT_TRUE(eventually([&] { return m_standin.methods() == expected; }))
        << m_standin.methods().join(QLatin1Char(' ')).toStdString();
    if (installs) {
        ASSERT_TRUE(eventually([&] { return installFailures.count() == 1; }));
        EXPECT_EQ(installFailures.first().first().toString(), GetParam().installFailure);
    }
    // Whatever the outcome, the updater must become free again; a failure that left it busy would
    // block every later check.
    EXPECT_TRUE(eventually([&] { return m_updater->canCheckForUpdates(); }));
    // The program stays as it was, so nothing asks to relaunch.
    QTest::qWait(300);
    EXPECT_EQ(m_delegate.relaunchesAsked, 0);
    EXPECT_EQ(m_relaunches, 0);
}

// Each case runs as a test of its own. Only the last one answers "found" and so goes on to the
// installation; the others end with the check.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PackageKitQuietCheck,
    ::testing::Values(
        QuietCase{"NoHourwardUpdate",
                  {{QStringLiteral("updates"), QJsonArray{package(kNormal, kOther)}}},
                  {UpdateCheckResult::Kind::upToDate, {}}},
        // PackageKit's "no network" and "package download failed" codes.
        QuietCase{
            "TheCheckFails",
            {{QStringLiteral("errors"),
              QJsonObject{{QStringLiteral("GetUpdates"), QJsonArray{3, "No network connection"}}}}},
            {UpdateCheckResult::Kind::failed, QStringLiteral("No network connection")}},
        // Without its Finished signal: the check must not wait forever.
        QuietCase{
            "TheDaemonDiesDuringTheCheck",
            {{QStringLiteral("crashOn"), QStringLiteral("GetUpdates")}},
            {UpdateCheckResult::Kind::failed, QStringLiteral("PackageKit could not be reached.")}},
        // Finished comes long after the check's deadline.
        QuietCase{"TheCheckOutlastsItsDeadline",
                  {{QStringLiteral("finishAfter"), 5000}},
                  {UpdateCheckResult::Kind::failed,
                   QStringLiteral("PackageKit took too long to answer.")}},
        QuietCase{"TheInstallationFails",
                  {{QStringLiteral("errors"), QJsonObject{{QStringLiteral("UpdatePackages"),
                                                           QJsonArray{7, "Download failed"}}}}},
                  {UpdateCheckResult::Kind::found, QStringLiteral("1.5-1")},
                  QStringLiteral("Download failed")}),
    [](const ::testing::TestParamInfo<QuietCase>& paramInfo) { return paramInfo.param.name; });

TEST_F(PackageKitUpdaterTest, ARefusedCheckAsksNothingOfPackageKit) {
    build(updateScenario());
    ASSERT_TRUE(startUpdater());
    m_delegate.refusal =
        QStringLiteral("Updates will resume after your meeting reminder is handled.");
    // Watches both checks below: a scheduled one is refused silently, while a user who asked is
    // told the delegate's reason. The single "Get" comes from the start, so neither check reached
    // the daemon.
    QSignalSpy messages(m_updater.get(), &Updater::messageForUser);

    check(PackageKitUpdater::CheckKind::scheduled);
    EXPECT_EQ(messages.count(), 0);
    check(PackageKitUpdater::CheckKind::userStarted);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.first().first().toString(), *m_delegate.refusal);
    EXPECT_EQ(m_standin.methods(), QStringList{QStringLiteral("Get")});
}

TEST_F(PackageKitUpdaterTest, APostponedRelaunchWaitsForTheDelegate) {
    build(QJsonObject{});
    ASSERT_TRUE(startUpdater());
    m_delegate.postponeRelaunch = true;

    ASSERT_TRUE(QFile::remove(m_program));
    ASSERT_TRUE(QFile::copy(m_newProgram, m_program));
    ASSERT_TRUE(eventually([&] { return m_delegate.relaunchesAsked == 1; }));
    // The delegate has been asked by now, so a relaunch that ignored its answer would have time to
    // show up here.
    QTest::qWait(300);
    EXPECT_EQ(m_relaunches, 0);
}

} // namespace
