/*
 * Wires the update manager's outside dependencies to the real ones: the system clock, the event
 * loop's timers, the process replacement, the desktop notifications and the version texts set at
 * build time.
 */
#include "app/platform/desktop_notification.h"
#include "app/shell/packagekit_updater.h"
#include "app/shell/update_manager.h"
#include "app/shell/update_relaunch.h"

#include <QDBusConnection>

#include <utility>

UpdateServices UpdateServices::system() {
    UpdateServices services;
    auto clock = std::make_shared<SystemClock>();
    services.clock = clock;
    services.timers = std::make_unique<QtUpdateTimers>();
    services.execute = &UpdateRelaunch::execute;
    // A lambda, because a pointer to the function would lose its default timeout of five seconds.
    services.checkCandidate = [](const QString& candidate) {
        return UpdateRelaunch::checkCandidate(candidate);
    };
    services.notify = [](const QString& summary, const QString& body,
                         std::function<void()> install) {
        DesktopNotification::show(QDBusConnection::sessionBus(), summary, body, std::move(install));
    };
    services.version = QStringLiteral(HOURWARD_VERSION);
    services.buildNumber = QStringLiteral(HOURWARD_BUILD_NUMBER);
#if defined(HOURWARD_UPDATES_PACKAGEKIT)
    // Shares the clock handed to the manager, so both read the same time. Without the macro
    // `makeUpdater` stays empty, which stands for a build without a backend.
    services.makeUpdater = [clock](UpdaterDelegate& delegate, const QString& installed,
                                   std::function<void()> relaunch) -> std::unique_ptr<Updater> {
        PackageKitUpdater::Options options{QDBusConnection::systemBus(),
                                           std::make_unique<UpdatePreferences>(), clock, installed,
                                           std::move(relaunch)};
        return std::make_unique<PackageKitUpdater>(delegate, std::move(options));
    };
#endif
    return services;
}
