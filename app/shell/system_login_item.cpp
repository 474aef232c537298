/*
 * Answers both login questions by forwarding them to LaunchSupervisor and Autostart, and keeps no
 * state itself.
 */
#include "app/shell/system_login_item.h"

#include "app/shell/autostart.h"
#include "app/shell/launch_supervisor.h"

#include <QCoreApplication>

bool SystemLoginItem::agentInstalled() const {
    return LaunchSupervisor::agentInstalled();
}

bool SystemLoginItem::registerAtLogin() {
    return Autostart::add(QCoreApplication::applicationFilePath());
}
