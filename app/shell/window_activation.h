#pragma once

#include <QString>
#include <QVariantMap>

class QWindow;

// Bringing a window forward on a desktop that prevents focus stealing: the window manager lets a
// window take the focus only with proof that the user just asked for it, a token that launchers
// hand to the program they start (an X11 startup id or a Wayland activation token).
namespace WindowActivation {

// The tokens this process was started with, as org.freedesktop.Application's platform data
// names them; read once, before the platform consumes them. Empty when the launcher gave none.
[[nodiscard]] QVariantMap platformDataAtStart();

// The token in org.freedesktop.Application's platform data: "activation-token", else
// "desktop-startup-id"; empty when neither is there.
[[nodiscard]] QString tokenFrom(const QVariantMap& platformData);

// The launch time an X11 startup id carries after "_TIME"; 0 when it carries none.
[[nodiscard]] quint32 timestampOf(const QString& token);

// The startup-notification message that ends the launch `token` began, so the launcher stops
// showing it as starting.
[[nodiscard]] QByteArray removeMessage(const QString& token);

// Shows `window` above the others and gives it the keyboard, with `token` as the proof when there
// is one.
void activate(QWindow* window, const QString& token);

} // namespace WindowActivation
