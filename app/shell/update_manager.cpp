/*
 * Stands between an updater and the rest of the application, so that an update never interrupts a
 * meeting reminder. Starting it creates the updater and mirrors its settings; check results come
 * back as a status text and, when asked from the tray, a notification. The updater asks here
 * before it checks, relaunches or installs. Held actions wait in two slots, one for relaunch and
 * one for install, each with a repeating timer that retries until no meeting needs attention. The
 * relaunch itself checks the new program, saves state and then executes it.
 */
#include "app/shell/update_manager.h"

#include "app/keyring/secret_cache.h"
#include "app/model/app_model.h"
#include "core/update_policy.h"

#include <QCoreApplication>

#include <chrono>
#include <utility>

const QString UpdateManager::refusalText =
    QStringLiteral("Updates will resume after your meeting reminder is handled.");
const QString UpdateManager::startFailureNotice =
    QStringLiteral("Updates could not start. Your meeting reminders are still running.");
const QString UpdateManager::checkingText = QStringLiteral("Checking for updates…");
const QString UpdateManager::upToDateText = QStringLiteral("Hourward is up to date.");
const QString UpdateManager::unavailableText =
    QStringLiteral("This copy of Hourward is not updated from here.");
const QString UpdateManager::candidateRefusedNotice =
    QStringLiteral("Hourward was updated, but the new version did not pass its check. This "
                   "version keeps running; restart Hourward to try again.");

namespace {

QString foundText(const QString& version) {
    return QStringLiteral("Hourward %1 is available.").arg(version);
}

QString failedText(const QString& reason) {
    return QStringLiteral("The check for updates failed. %1").arg(reason);
}

} // namespace

UpdateManager::UpdateManager(UpdateServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

UpdateManager::~UpdateManager() = default;

void UpdateManager::start(AppModel* model, const QStringList& arguments) {
    // A second start is ignored, so there is one updater with one set of connections.
    if (m_controller)
        return;
    if (arguments.contains(QStringLiteral("--preview")))
        return;
    if (!m_services.makeUpdater)
        return;
    m_model = model;
    m_program =
        m_services.program.isEmpty() ? QCoreApplication::applicationFilePath() : m_services.program;
    m_arguments = arguments;
    // The model and program are stored before this call because the updater receives this object
    // and the relaunch callback, and both use them.
    m_controller = m_services.makeUpdater(*this, m_program, [this] { relaunch(); });

    setAutomaticallyChecks(m_controller->automaticallyChecksForUpdates());
    setAutomaticallyDownloads(m_controller->automaticallyDownloadsUpdates());
    // Queued, so the value is read from the event loop after the updater has finished the call
    // that emitted the signal.
    connect(m_controller.get(), &Updater::canCheckForUpdatesChanged, this,
            &UpdateManager::copyCanCheckForUpdates, Qt::QueuedConnection);
    connect(m_controller.get(), &Updater::messageForUser, this, &UpdateManager::showMessage);
    connect(m_controller.get(), &Updater::checkFinished, this, &UpdateManager::checkFinished);
    connect(m_controller.get(), &Updater::installFailed, this, [this](const QString& reason) {
        setCheckStatus(QStringLiteral("The update could not be installed. %1").arg(reason));
    });
    // The signal reports only later changes, so the initial value is copied by hand.
    copyCanCheckForUpdates();
    startUpdater();
}

void UpdateManager::startUpdater() {
    // The lambda captures nothing because it is gone before the coroutine ends; its parameters
    // live in the coroutine's own frame. The QPointer turns null if the manager is destroyed
    // during the wait.
    auto run = [](QPointer<UpdateManager> self, QCoro::Task<bool> started) -> QCoro::Task<> {
        const bool ok = co_await std::move(started);
        if (!ok && self && self->m_model)
            self->m_model->setNotice(startFailureNotice);
    };
    run(this, m_controller->startUpdater());
}

void UpdateManager::checkForUpdates() {
    // The status text doubles as the mark of a running check, so a second request is dropped until
    // a result replaces it.
    if (m_checkStatus == checkingText)
        return;
    // Without an updater, as in a preview, the request still ends as a failed result, so a tray
    // user gets an answer too.
    if (!m_controller) {
        checkFinished({UpdateCheckResult::Kind::failed, unavailableText});
        return;
    }
    setCheckStatus(checkingText);
    m_controller->checkForUpdates();
}

void UpdateManager::checkForUpdatesFromTray() {
    // Set before the check, which may finish at once. If a check is already running, its result is
    // the one notified.
    m_notifyResult = true;
    checkForUpdates();
}

void UpdateManager::installUpdate() {
    if (!m_controller || m_availableVersion.isEmpty())
        return;
    setCheckStatus(QStringLiteral("Installing Hourward %1…").arg(m_availableVersion));
    m_controller->installUpdate();
}

void UpdateManager::checkFinished(const UpdateCheckResult& result) {
    QString text;
    QString version;
    switch (result.kind) {
    case UpdateCheckResult::Kind::upToDate:
        text = upToDateText;
        break;
    case UpdateCheckResult::Kind::found:
        text = foundText(result.detail);
        version = result.detail;
        break;
    case UpdateCheckResult::Kind::failed:
        text = failedText(result.detail);
        break;
    }
    setCheckStatus(text, version);
    // The flag is cleared with each result, even when no notifier is set, so one tray request
    // gives at most one notification.
    if (!std::exchange(m_notifyResult, false) || !m_services.notify)
        return;
    std::function<void()> install;
    if (!version.isEmpty()) {
        // The notification may outlive the manager, so its action holds a pointer that turns null.
        install = [self = QPointer<UpdateManager>(this)] {
            if (self)
                self->installUpdate();
        };
    }
    m_services.notify(QStringLiteral("Hourward updates"), text, std::move(install));
}

void UpdateManager::setCheckStatus(const QString& status, const QString& version) {
    if (m_checkStatus == status && m_availableVersion == version)
        return;
    m_checkStatus = status;
    m_availableVersion = version;
    Q_EMIT checkStatusChanged();
}

void UpdateManager::setAutomaticallyChecks(bool checks) {
    // The updater is told even when the copy here already matches; the comparison below only
    // spares a needless signal.
    if (m_controller)
        m_controller->setAutomaticallyChecksForUpdates(checks);
    if (m_automaticallyChecks == checks)
        return;
    m_automaticallyChecks = checks;
    Q_EMIT automaticallyChecksChanged();
}

void UpdateManager::setAutomaticallyDownloads(bool downloads) {
    if (m_controller)
        m_controller->setAutomaticallyDownloadsUpdates(downloads);
    if (m_automaticallyDownloads == downloads)
        return;
    m_automaticallyDownloads = downloads;
    Q_EMIT automaticallyDownloadsChanged();
}

QString UpdateManager::versionDescription() const {
    // With neither value set the result is "Version Development (0)".
    const QString version =
        m_services.version.isEmpty() ? QStringLiteral("Development") : m_services.version;
    const QString build =
        m_services.buildNumber.isEmpty() ? QStringLiteral("0") : m_services.buildNumber;
    return QStringLiteral("Version %1 (%2)").arg(version, build);
}

void UpdateManager::copyCanCheckForUpdates() {
    const bool can = m_controller && m_controller->canCheckForUpdates();
    if (m_canCheckForUpdates == can)
        return;
    m_canCheckForUpdates = can;
    Q_EMIT canCheckForUpdatesChanged();
}

bool UpdateManager::meetingNeedsAttention() const {
    // With no model the meetings are unknown, so the answer is the cautious one: checks are
    // refused and held actions keep waiting.
    if (!m_model)
        return true;
    return UpdatePolicy::shouldDefer(m_model->meetings(), m_model->records(),
                                     m_model->overlay().eventID().has_value(),
                                     m_services.clock->now());
}

std::optional<QString> UpdateManager::mayPerformUpdateCheck() {
    if (meetingNeedsAttention())
        return refusalText;
    return std::nullopt;
}

// False means nothing was stored and the resume action is dropped; true means the slot now holds
// it and will run it later.
bool UpdateManager::shouldPostponeRelaunch(std::function<void()> resume) {
    if (!meetingNeedsAttention())
        return false;
    defer(m_relaunch, std::move(resume));
    return true;
}

bool UpdateManager::willInstallUpdateOnQuit(std::function<void()> installNow) {
    // Even with nothing pending the installation waits one retry, so an alert about to appear
    // is never raced.
    defer(m_install, std::move(installNow));
    return true;
}

void UpdateManager::defer(Deferred& slot, std::function<void()> action) {
    // A slot holds one action: a newer one replaces the older, whose timer is stopped first so it
    // cannot fire in between.
    slot.timer.reset();
    slot.action = std::move(action);
    slot.timer = m_services.timers->repeat(retryInterval,
                                           [self = QPointer<UpdateManager>(this), which = &slot] {
                                               if (self)
                                                   self->retry(*which);
                                           });
}

void UpdateManager::retry(Deferred& slot) {
    // While a meeting needs attention the timer is left running, so the next interval tries again.
    if (!slot.timer || meetingNeedsAttention())
        return;
    slot.timer.reset();
    // Taken out first: the action may defer again, which must not clear what it runs.
    std::function<void()> action = std::exchange(slot.action, {});
    action();
}

void UpdateManager::relaunch() {
    // Whatever now stands at the path must prove it starts before this process gives way to it.
    if (m_services.checkCandidate) {
        // Comes before anything is saved or closed: a refusal leaves this process, its overlay and
        // its reminders as they were.
        if (const std::optional<QString> refusal = m_services.checkCandidate(m_program)) {
            qWarning("Hourward did not restart into %s: %s", qPrintable(m_program),
                     qPrintable(*refusal));
            showMessage(candidateRefusedNotice);
            return;
        }
    }
    if (m_model) {
        m_model->save();
        m_model->overlay().close();
    }
    // The new program reads the keyring as this one leaves it: saves in flight finish first.
    SecretCache::flush(std::chrono::seconds(3));
    // Drops the first argument, the program's own name: "hourward --background" passes on only
    // "--background".
    m_services.execute(m_program, m_arguments.mid(1));
}

void UpdateManager::showMessage(const QString& text) {
    if (m_model)
        m_model->setNotice(text);
}
