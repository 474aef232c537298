#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

// A desktop notification through the freedesktop notification service on the session bus, for
// answers the user should see with the window closed.
namespace DesktopNotification {

// Shows `summary` and `body`. With `install` set, the notification offers an "Install" button
// that runs it. Nothing happens without a notification service.
void show(QDBusConnection bus, const QString& summary, const QString& body,
          std::function<void()> install);

} // namespace DesktopNotification
