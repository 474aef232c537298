/*
 * Runs update checks and installations as coroutines that share one busy flag, so a single task is
 * under way at a time. A timer or the user starts a check; a scheduled one may refresh the package
 * lists first, then both ask for updates and look for this package. What a user's check finds is
 * kept until the installation is requested, while a scheduled one goes straight to the delegate if
 * the preference allows. Starting must succeed before checks run, but the watch on the program
 * works without it. A replacement seen during a task is remembered and handled when the busy flag
 * clears.
 */
#include "app/shell/packagekit_updater.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariant>

#include <utility>

PackageKitUpdater::PackageKitUpdater(UpdaterDelegate& delegate, Options options, QObject* parent)
    : Updater(parent), m_delegate(delegate), m_options(std::move(options)) {
    // The timer repeats, so its first timeout swaps the short first delay for the regular
    // interval. With the defaults, checks come 2 minutes after the start and then every 4 hours.
    connect(&m_schedule, &QTimer::timeout, this, [this] {
        m_schedule.setInterval(m_options.checkInterval);
        check(CheckKind::scheduled);
    });
}

PackageKitUpdater::~PackageKitUpdater() = default;

bool PackageKitUpdater::automaticallyChecksForUpdates() const {
    return m_options.preferences->automaticallyChecks();
}

// The preference is stored first because scheduleChecks reads it back to decide whether to start
// or stop the timer. A check already running is not interrupted.
void PackageKitUpdater::setAutomaticallyChecksForUpdates(bool checks) {
    m_options.preferences->setAutomaticallyChecks(checks);
    scheduleChecks();
}

bool PackageKitUpdater::automaticallyDownloadsUpdates() const {
    return m_options.preferences->automaticallyDownloads();
}

void PackageKitUpdater::setAutomaticallyDownloadsUpdates(bool downloads) {
    m_options.preferences->setAutomaticallyDownloads(downloads);
}

bool PackageKitUpdater::canCheckForUpdates() const {
    return m_started && !m_busy;
}

QCoro::Task<bool> PackageKitUpdater::startUpdater() {
    if (m_started)
        co_return true;
    // Whoever replaces the program, with or without PackageKit, the relaunch follows.
    if (!m_watch) {
        // Created once and kept when the daemon cannot be reached, so a later call retries the
        // daemon without adding a second watch.
        m_watch = std::make_unique<ExecutableWatch>(m_options.program, m_options.settleTime);
        connect(m_watch.get(), &ExecutableWatch::replaced, this,
                &PackageKitUpdater::executableReplaced);
    }
    // Reading a property starts the daemon by bus activation, or fails when it is not installed
    // or not allowed.
    QDBusMessage get = QDBusMessage::createMethodCall(
        PackageKit::service, PackageKit::path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << PackageKit::interface << QStringLiteral("VersionMajor");
    QPointer<PackageKitUpdater> self(this);
    const QDBusPendingReply<QVariant> reply = co_await m_options.bus.asyncCall(get);
    // The updater may be destroyed while the coroutine is suspended, so the pointer is tested
    // before any member is touched. The same test follows each later co_await.
    if (!self || reply.isError())
        co_return false;

    // Must be set before scheduling, which stops the timer as long as the updater has not started.
    m_started = true;
    scheduleChecks();
    Q_EMIT canCheckForUpdatesChanged();
    co_return true;
}

void PackageKitUpdater::scheduleChecks() {
    if (!m_started || !automaticallyChecksForUpdates()) {
        m_schedule.stop();
        return;
    }
    // A running timer keeps its countdown, so setting the preference to true again does not push
    // the next check back.
    if (m_schedule.isActive())
        return;
    // Set anew each time, since an earlier run may have left the longer interval in the timer.
    m_schedule.setInterval(m_options.firstCheck);
    m_schedule.start();
}

void PackageKitUpdater::checkForUpdates() {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    check(CheckKind::userStarted);
}

void PackageKitUpdater::installUpdate() {
    // Taking the value out leaves the member empty, so a second request for the same find does
    // nothing.
    if (const std::optional<QString> found = std::exchange(m_found, std::nullopt))
        offerInstallation(*found, true);
}

void PackageKitUpdater::report(bool userStarted, UpdateCheckResult result) {
    if (userStarted)
        Q_EMIT checkFinished(result);
}

namespace {

// Why a transaction failed, in words for the user.
QString failureReason(const PackageKitOutcome& outcome) {
    // A timeout is also a bus error, so it must be tested before the general case.
    if (outcome.busError == PackageKitTransaction::timedOut)
        return QStringLiteral("PackageKit took too long to answer.");
    if (outcome.busError)
        return QStringLiteral("PackageKit could not be reached.");
    if (!outcome.errorDetails.isEmpty())
        return outcome.errorDetails;
    return QStringLiteral("PackageKit reported an error.");
}

} // namespace

QCoro::Task<> PackageKitUpdater::check(CheckKind kind) {
    const bool userStarted = kind == CheckKind::userStarted;
    if (!m_started || m_busy) {
        report(userStarted, {UpdateCheckResult::Kind::failed,
                             m_started ? QStringLiteral("Another update task is still running.")
                                       : QStringLiteral("PackageKit could not be reached.")});
        co_return;
    }
    if (const std::optional<QString> refusal = m_delegate.mayPerformUpdateCheck()) {
        if (userStarted)
            Q_EMIT messageForUser(*refusal);
        report(userStarted, {UpdateCheckResult::Kind::failed, *refusal});
        co_return;
    }
    QPointer<PackageKitUpdater> self(this);
    // Set before the first suspension, so a check started meanwhile is turned away above.
    setBusy(true);

    const double now = m_options.clock->now();
    const std::optional<double> refreshed = m_options.preferences->lastRefresh();
    // Both times are in seconds. With the last refresh 20 hours ago, 72000 is below 86400 and the
    // refresh is skipped; at 24 hours it runs. Without a recorded refresh it runs too.
    if (!userStarted && (!refreshed || now - *refreshed >= refreshInterval)) {
        // Lists younger than a day are used as they are.
        const QVariantList notForced = QVariantList() << false;
        const PackageKitOutcome refresh =
            co_await PackageKitTransaction::run(m_options.bus, QStringLiteral("RefreshCache"),
                                                notForced, false, m_options.checkDeadline);
        if (!self)
            co_return;
        // A failed refresh is tried again at the next scheduled check; the check itself goes on
        // with the lists as they are.
        if (refresh.succeeded())
            m_options.preferences->setLastRefresh(now);
    }

    // fromValue keeps the 64-bit unsigned type, which D-Bus needs to match the method's signature.
    const QVariantList anyUpdate = QVariantList() << QVariant::fromValue(PackageKit::noFilter);
    const PackageKitOutcome updates =
        co_await PackageKitTransaction::run(m_options.bus, QStringLiteral("GetUpdates"), anyUpdate,
                                            userStarted, m_options.checkDeadline);
    if (!self)
        co_return;
    // Cleared before the result is used, because install returns without doing anything while the
    // flag is set, and the delegate may let it run right away.
    setBusy(false);
    if (!updates.succeeded()) {
        report(userStarted, {UpdateCheckResult::Kind::failed, failureReason(updates)});
        co_return;
    }

    std::optional<QString> found;
    for (const PackageKitPackage& package : updates.packages) {
        if (package.name() == packageName)
            found = package.id;
    }
    if (!found) {
        report(userStarted, {UpdateCheckResult::Kind::upToDate, {}});
        co_return;
    }
    if (userStarted) {
        // "name;version;arch;data": the user sees the version and decides.
        m_found = found;
        // From "hourward;1.4.0;x86_64;data", section 1 is "1.4.0".
        report(true, {UpdateCheckResult::Kind::found, found->section(QLatin1Char(';'), 1, 1)});
        co_return;
    }
    if (automaticallyDownloadsUpdates())
        offerInstallation(*found, false);
}

void PackageKitUpdater::offerInstallation(const QString& packageID, bool userStarted) {
    // The closure may run long after this call, so it holds its own copy of the ID and a guarded
    // pointer that turns it into a no-op once the updater is gone.
    auto installNow = [self = QPointer<PackageKitUpdater>(this), packageID, userStarted] {
        if (self)
            self->install(packageID, userStarted);
    };
    if (!m_delegate.willInstallUpdateOnQuit(installNow))
        installNow();
}

QCoro::Task<> PackageKitUpdater::install(QString packageID, bool interactive) {
    // A deferred closure can fire during another task; it is then dropped without a report.
    if (m_busy)
        co_return;
    QPointer<PackageKitUpdater> self(this);
    setBusy(true);
    // Only packages whose signatures check out. The new program then replaces this one on disk,
    // which the watch turns into a relaunch. An installation the user asked for may ask for an
    // administrator's approval; one of its own may not.
    const QVariantList trustedUpdate =
        QVariantList() << QVariant::fromValue(PackageKit::onlyTrusted) << QStringList(packageID);
    const PackageKitOutcome installed =
        co_await PackageKitTransaction::run(m_options.bus, QStringLiteral("UpdatePackages"),
                                            trustedUpdate, interactive, m_options.installDeadline);
    if (!self)
        co_return;
    setBusy(false);
    // A failed unattended installation stays silent.
    if (interactive && !installed.succeeded())
        Q_EMIT installFailed(failureReason(installed));
}

void PackageKitUpdater::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT canCheckForUpdatesChanged();
    // The flag is already false here, so the call goes on to the relaunch instead of deferring it
    // again.
    if (!m_busy && m_relaunchWaiting)
        executableReplaced();
}

void PackageKitUpdater::executableReplaced() {
    // The package manager may still be finishing the installation that replaced the program;
    // the relaunch waits for the transaction to end.
    m_relaunchWaiting = m_busy;
    if (m_relaunchWaiting)
        return;
    // The delegate receives the relaunch function so that it can call it later; if it declines to
    // postpone, the relaunch happens here.
    if (!m_delegate.shouldPostponeRelaunch(m_options.relaunch))
        m_options.relaunch();
}
