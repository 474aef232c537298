/*
 * Claims a fixed name on the session bus and lets a process that did not get it call the one that
 * did. claim() tells a process which side it is on: the owner answers through the adaptors made in
 * the constructor, the other uses the blocking static calls. release() undoes a successful claim.
 */
#include "app/shell/single_instance.h"

#include "app/shell/application_adaptor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

#include <utility>

namespace {

// A second start waits this long for the running copy; it is busy only if its main thread is.
constexpr int kActivateTimeoutMs = 10'000;

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    // registerObject with ExportAdaptors publishes the adaptors it finds among this object's
    // children, so they must exist before claim().
    new ApplicationAdaptor(this);
    new DisplayHandOverAdaptor(this);
}

SingleInstance::Claim SingleInstance::claim() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return Claim::noBus;
    // The object first: whoever sees the name may call it at once.
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors))
        return Claim::noBus;
    // With DontQueueService a taken name is reported at once instead of being granted later, which
    // would leave two copies believing different things.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(busName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    // The call itself failed, so ownership is unknown; the object is withdrawn here as it is when
    // the name is taken.
    if (!reply.isValid()) {
        bus.unregisterObject(objectPath);
        return Claim::noBus;
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Claim::owned;
    bus.unregisterObject(objectPath);
    return Claim::heldElsewhere;
}

bool SingleInstance::activateRunning(const QVariantMap& platformData) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        busName, objectPath, QStringLiteral("org.freedesktop.Application"),
        QStringLiteral("Activate"));
    call << platformData;
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, kActivateTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool SingleInstance::offerDisplay(const QVariantMap& display) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        busName, objectPath, QStringLiteral("dev.hourward.Hourward.Display"),
        QStringLiteral("TakeDisplay"));
    call << display;
    const QDBusReply<bool> reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, kActivateTimeoutMs);
    // An error or a timeout counts as a refusal, just like an answer of false.
    return reply.isValid() && reply.value();
}

// The name goes before the object, the reverse of claim(), so nobody finds the name without an
// object behind it.
void SingleInstance::release() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return;
    (void)bus.interface()->unregisterService(busName);
    bus.unregisterObject(objectPath);
}
