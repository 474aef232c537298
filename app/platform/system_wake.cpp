/*
 * Subscribes to logind's PrepareForSleep signal on the given bus and relays only its false form,
 * sent after resuming, as woke(). A disconnected bus leaves the object silent.
 */
#include "app/platform/system_wake.h"

#include <utility>

SystemWake::SystemWake(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    if (!m_bus.isConnected())
        return;
    m_bus.connect(QStringLiteral("org.freedesktop.login1"),
                  QStringLiteral("/org/freedesktop/login1"),
                  QStringLiteral("org.freedesktop.login1.Manager"),
                  QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void SystemWake::prepareForSleep(bool starting) {
    if (!starting)
        Q_EMIT woke();
}
