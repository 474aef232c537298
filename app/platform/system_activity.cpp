#include "app/platform/system_activity.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

SystemActivity::SystemActivity(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

void SystemActivity::begin(const QString& reason) {
    if (m_asked || !m_bus.isConnected())
        return;
    m_asked = true;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    // "block" so that idling never suspends the machine; logind keeps the lock while we hold the
    // descriptor it returns.
    call << QStringLiteral("idle:sleep") << QStringLiteral("Hourward") << reason
         << QStringLiteral("block");
    // Asynchronous: a slow or absent login manager must never hold up the start of the
    // application.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                finished->deleteLater();
                if (reply.isError() || !reply.value().isValid())
                    return;
                m_lock = reply.value();
                Q_EMIT activeChanged();
            });
}
