/*
 * Sends a Notify call over D-Bus without waiting for it and, when an install callback is given,
 * routes the user's click back to that callback. show() creates the Answer before sending, so its
 * signal subscriptions are made first; the reply then supplies the notification id through
 * shown(), which the Answer needs to recognise its own signals. The Answer has no parent and ends
 * its own life on the install action or on closing; an error reply also deletes it.
 */
#include "app/platform/desktop_notification.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInstallKey = QStringLiteral("install");

// Waits for the user's answer to one notification, then goes away.
class Answer final : public QObject {
    Q_OBJECT

public:
    Answer(QDBusConnection bus, std::function<void()> install)
        : m_bus(std::move(bus)), m_install(std::move(install)) {
        m_bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                      SLOT(invoked(uint, QString)));
        m_bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                      SLOT(closed(uint, uint)));
    }

    void shown(uint id) { m_id = id; }

public Q_SLOTS:
    void invoked(uint id, const QString& key) {
        // The subscription does not filter by notification, so signals about other ids can arrive
        // here too.
        if (id != m_id || key != kInstallKey)
            return;
        std::exchange(m_install, {})();
        deleteLater();
    }
    void closed(uint id, uint /*reason*/) {
        if (id == m_id)
            deleteLater();
    }

private:
    QDBusConnection m_bus;
    std::function<void()> m_install;
    // Zero until the reply arrives; the notification specification does not use 0 as an id, so no
    // signal matches before then.
    uint m_id = 0;
};

} // namespace

namespace DesktopNotification {

void show(QDBusConnection bus, const QString& summary, const QString& body,
          std::function<void()> install) {
    QStringList actions;
    Answer* answer = nullptr;
    if (install) {
        // Notify takes actions as a flat list of pairs: the key that ActionInvoked sends back,
        // then the button's label.
        actions << kInstallKey << QStringLiteral("Install");
        answer = new Answer(bus, std::move(install));
    }
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("dev.hourward.Hourward")}};
    // uint(0) replaces no earlier notification, and its type matters because D-Bus matches
    // argument signatures; -1 leaves the expiry time to the server.
    notify << QStringLiteral("Hourward") << uint(0) << QStringLiteral("dev.hourward.Hourward")
           << summary << body << actions << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [answer](QDBusPendingCallWatcher* call) {
                         const QDBusPendingReply<uint> reply = *call;
                         if (answer) {
                             if (reply.isError())
                                 answer->deleteLater();
                             else
                                 answer->shown(reply.value());
                         }
                         call->deleteLater();
                     });
}

} // namespace DesktopNotification

#include "desktop_notification.moc"
