/*
 * Exports the object and then claims the watcher name, after which each item registration is
 * appended to a list and announced by signal, and a host registration is only announced.
 */
#include "status_notifier_watcher.h"

#include <QDBusConnection>

bool StatusNotifierWatcher::publish() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The path answers before the name appears, so a client that reacts to the name finds the
    // object there; a failed export skips the claim.
    return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                              QDBusConnection::ExportAllSlots |
                                  QDBusConnection::ExportAllProperties |
                                  QDBusConnection::ExportAllSignals) &&
           bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    m_items.append(service);
    Q_EMIT StatusNotifierItemRegistered(service);
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString& /*service*/) {
    Q_EMIT StatusNotifierHostRegistered();
}
