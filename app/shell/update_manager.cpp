#include "app/shell/update_manager.h"

#include "app/model/app_model.h"
#include "app/net/secret_cache.h"
#include "core/update_policy.h"

#include <QCoreApplication>

#include <chrono>
#include <utility>

const QString UpdateManager::refusalText =
    QStringLiteral("Updates will resume after your meeting reminder is handled.");
const QString UpdateManager::startFailureNotice =
    QStringLiteral("Updates could not start. Your meeting reminders are still running.");

UpdateManager::UpdateManager(UpdateServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

UpdateManager::~UpdateManager() = default;

UpdateManager* UpdateManager::shared() {
    // Never destroyed: the updater and its timers may still be referenced by queued work while
    // the process ends.
    static UpdateManager* const manager = new UpdateManager(UpdateServices::system());
    return manager;
}

void UpdateManager::start(AppModel* model, const QStringList& arguments) {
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
    m_controller = m_services.makeUpdater(*this, m_program, [this] { relaunch(); });

    setAutomaticallyChecks(m_controller->automaticallyChecksForUpdates());
    setAutomaticallyDownloads(m_controller->automaticallyDownloadsUpdates());
    connect(m_controller.get(), &Updater::canCheckForUpdatesChanged, this,
            &UpdateManager::copyCanCheckForUpdates, Qt::QueuedConnection);
    connect(m_controller.get(), &Updater::messageForUser, this, &UpdateManager::showMessage);
    copyCanCheckForUpdates();
    startUpdater();
}

void UpdateManager::startUpdater() {
    auto run = [](QPointer<UpdateManager> self, QCoro::Task<bool> started) -> QCoro::Task<> {
        const bool ok = co_await std::move(started);
        if (!ok && self && self->m_model)
            self->m_model->setNotice(startFailureNotice);
    };
    run(this, m_controller->startUpdater());
}

void UpdateManager::checkForUpdates() {
    if (m_controller)
        m_controller->checkForUpdates();
}

void UpdateManager::setAutomaticallyChecks(bool checks) {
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

bool UpdateManager::shouldPostponeRelaunch(std::function<void()> resume) {
    if (!meetingNeedsAttention())
        return false;
    deferInstallation(std::move(resume));
    return true;
}

bool UpdateManager::willInstallUpdateOnQuit(std::function<void()> installNow) {
    // Even with nothing pending the installation waits one retry, so an alert about to appear
    // is never raced.
    deferInstallation(std::move(installNow));
    return true;
}

void UpdateManager::deferInstallation(std::function<void()> action) {
    m_installTimer.reset();
    m_installAction = std::move(action);
    m_installTimer =
        m_services.timers->repeat(retryInterval, [self = QPointer<UpdateManager>(this)] {
            if (self)
                self->retryInstallation();
        });
}

void UpdateManager::retryInstallation() {
    if (!m_installTimer || meetingNeedsAttention())
        return;
    m_installTimer.reset();
    // Taken out first: the action may defer again, which must not clear what it installs.
    std::function<void()> action = std::exchange(m_installAction, {});
    action();
}

void UpdateManager::relaunch() {
    if (m_model) {
        m_model->save();
        m_model->overlay().close();
    }
    // The new program reads the keyring as this one leaves it: saves in flight finish first.
    SecretCache::flush(std::chrono::seconds(3));
    m_services.execute(m_program, m_arguments.mid(1));
}

void UpdateManager::showMessage(const QString& text) {
    if (m_model)
        m_model->setNotice(text);
}
