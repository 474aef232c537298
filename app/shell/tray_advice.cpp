/*
 * Picks the sentence shown when a desktop has no system tray, by looking for known names in the
 * desktop string. The first match in the order GNOME, KDE, sway decides.
 */
#include "app/shell/tray_advice.h"

#include <QStringList>

namespace TrayAdvice {

QString noTrayLine(const QString& currentDesktop) {
    // "ubuntu:GNOME" becomes "ubuntu" and "gnome", so whole names are compared in any case. An
    // empty string gives no names and ends at the general advice.
    const QStringList names = currentDesktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString start = QStringLiteral("No system tray on this desktop. ");
    if (names.contains(QLatin1String("gnome")))
        return start + QStringLiteral("On GNOME, install the “AppIndicator and KStatusNotifierItem "
                                      "Support” extension (gnome-shell-extension-appindicator).");
    if (names.contains(QLatin1String("kde")))
        return start + QStringLiteral("On KDE Plasma, add the System Tray widget to a panel.");
    if (names.contains(QLatin1String("sway")))
        return start + QStringLiteral("On sway, use a bar with a tray: swaybar with a “tray” "
                                      "block in its bar settings, or Waybar.");
    return start + QStringLiteral("Add a panel with a tray (a StatusNotifier host), or open "
                                  "Hourward from your applications to see your meetings.");
}

} // namespace TrayAdvice
