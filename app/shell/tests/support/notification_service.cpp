/*
 * Answers desktop notification calls over D-Bus and logs them instead of drawing anything. Notify
 * and CloseNotification append to two lists that are not trimmed, and onScreen works out the
 * current state from both. The constructor takes the bus name and the destructor gives it back.
 */
#include "notification_service.h"

#include <QDBusConnectionInterface>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

NotificationService::NotificationService(bool withActions)
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                          QStringLiteral("notification-service"))),
      m_withActions(withActions) {
    // Each step runs only if the one before it succeeded, and the object is exported before the
    // name is taken, so a caller that finds the name also finds the object.
    m_registered =
        m_bus.isConnected() &&
        m_bus.registerObject(kPath, this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
        m_bus.registerService(kService);
}

NotificationService::~NotificationService() {
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(QStringLiteral("notification-service"));
}

QList<uint> NotificationService::onScreen() const {
    QList<uint> ids;
    for (const Shown& shown : m_shown) {
        // Shows of 1, 2 and a replacement of 1 give [2, 1]: the replaced id leaves its place and
        // returns at the end.
        ids.removeAll(shown.replaces);
        if (!ids.contains(shown.id))
            ids.append(shown.id);
    }
    for (const uint id : m_closed)
        ids.removeAll(id);
    return ids;
}

void NotificationService::press(uint id, const QString& action) {
    Q_EMIT ActionInvoked(id, action);
}

QStringList NotificationService::GetCapabilities() {
    QStringList capabilities{QStringLiteral("body")};
    if (m_withActions)
        capabilities << QStringLiteral("actions");
    return capabilities;
}

uint NotificationService::Notify(const QString& app, uint replaces, const QString& icon,
                                 const QString& summary, const QString& body,
                                 const QStringList& actions, const QVariantMap& hints,
                                 int timeout) {
    Q_UNUSED(app)
    Q_UNUSED(icon)
    Q_UNUSED(hints)
    Q_UNUSED(timeout)
    const uint id = replaces != 0 ? replaces : m_nextID++;
    m_shown.append({id, replaces, summary, body, actions});
    return id;
}

void NotificationService::CloseNotification(uint id) {
    m_closed.append(id);
    Q_EMIT NotificationClosed(id, 3);
}
