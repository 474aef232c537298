/*
 * Works out whether the desktop wants a dark look and reduced motion, from the desktop portal over
 * D-Bus with the application palette as fallback. Construction watches the application's events,
 * subscribes to the portal's change signal and then asks for the current values. Replies and later
 * signals both end in applyPortalValue, which updates the cached state that prefersDark and
 * reduceMotion read. Listeners hear of either source through changed().
 */
#include "app/ui/desktop_appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// The portal wraps its values in one or two variants depending on its version.
QVariant unwrap(QVariant value) {
    // A loop, so one layer, two layers or none all end at the same plain value.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopAppearance& DesktopAppearance::instance() {
    // Allocated once and never deleted, so it outlives static destruction. The constructor
    // installs the event filter only if the application object already exists, and no later call
    // tries again.
    static DesktopAppearance* appearance = new DesktopAppearance;
    return *appearance;
}

DesktopAppearance::DesktopAppearance() {
    if (qGuiApp)
        qGuiApp->installEventFilter(this);
    watchPortal();
}

bool DesktopAppearance::prefersDark() const {
    // A stored false is an explicit wish for light and ends here too; only an empty optional
    // reaches the palette.
    if (m_portalDark)
        return *m_portalDark;
    if (!qGuiApp)
        return false;
    const QPalette palette = QGuiApplication::palette();
    // Compared with the text rather than a fixed threshold: a window at lightness 30 under text at
    // 230 is dark. Equal values count as light.
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

bool DesktopAppearance::eventFilter(QObject* watched, QEvent* event) {
    // With a portal preference set, the palette cannot alter prefersDark, so its changes are not
    // announced. The event is still passed on.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange && !m_portalDark)
        Q_EMIT changed();
    return QObject::eventFilter(watched, event);
}

void DesktopAppearance::watchPortal() {
    // Without a session bus address libdbus would try to start a bus of its own; there is no
    // portal to ask then.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the first reads, so a change made while they are under way still arrives.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    readPortal(appearanceGroup, colorSchemeKey);
    readPortal(interfaceGroup, animationsKey);
}

void DesktopAppearance::readPortal(const QString& group, const QString& key) {
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << group << key;
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, group, key](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QVariant> reply = *finished;
                // On an error the state stays as it was: the palette keeps deciding and motion
                // stays on.
                if (!reply.isError())
                    applyPortalValue(group, key, reply.value());
            });
}

void DesktopAppearance::applyPortalValue(const QString& group, const QString& key,
                                         const QVariant& wrapped) {
    const QVariant value = unwrap(wrapped);
    // Both old answers are taken before the write, so that changed() reports a different outcome
    // and not merely a new value. A portal that starts to prefer dark over an already dark palette
    // emits nothing.
    const bool wasDark = prefersDark();
    const bool wasStill = m_reduceMotion;
    if (group == appearanceGroup && key == colorSchemeKey) {
        // 1 prefers dark, 2 prefers light, 0 has no preference (the palette decides).
        const uint scheme = value.toUInt();
        m_portalDark = scheme == 1   ? std::optional(true)
                       : scheme == 2 ? std::optional(false)
                                     : std::nullopt;
    } else if (group == interfaceGroup && key == animationsKey) {
        m_reduceMotion = !value.toBool();
    }
    if (wasDark != prefersDark() || wasStill != m_reduceMotion)
        Q_EMIT changed();
}

void DesktopAppearance::onSettingChanged(const QString& group, const QString& key,
                                         const QDBusVariant& value) {
    // A setting with another group or key matches neither branch there and changes nothing.
    applyPortalValue(group, key, value.variant());
}
