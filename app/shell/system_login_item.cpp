/*
 * Combines two separate ways of starting at login, the autostart entry and the systemd user unit;
 * either one is enough for startsAtLogin().
 */
#include "app/shell/system_login_item.h"

#include "app/shell/autostart.h"
#include "app/shell/launch_supervisor.h"

#include <QCoreApplication>
#include <QFileInfo>

bool SystemLoginItem::agentInstalled() const {
    return LaunchSupervisor::agentInstalled();
}

bool SystemLoginItem::registerAtLogin() {
    return Autostart::add(QCoreApplication::applicationFilePath());
}

bool SystemLoginItem::startsAtLogin() const {
    return QFileInfo::exists(Autostart::entryPath()) || LaunchSupervisor::agentInstalled();
}

bool SystemLoginItem::unregisterAtLogin() {
    // When the entry cannot be removed, the unit is left as it was and the caller gets false.
    if (!Autostart::remove())
        return false;
    if (LaunchSupervisor::agentInstalled())
        (void)LaunchSupervisor::run({QStringLiteral("disable"), LaunchSupervisor::unitName()});
    return !startsAtLogin();
}
