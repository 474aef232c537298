/*
 * Picks the xcb platform from environment variables alone and writes the choice back into the
 * process's environment.
 */
#include "app/alert/prefer_xcb.h"

bool shouldPreferXcb(const QProcessEnvironment& environment) {
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return false;
    const bool wayland =
        environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland") ||
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    // Without DISPLAY there is no X server to draw through.
    return wayland && !environment.value(QStringLiteral("DISPLAY")).isEmpty();
}

void preferXcbOnWayland() {
    if (shouldPreferXcb(QProcessEnvironment::systemEnvironment()))
        qputenv("QT_QPA_PLATFORM", "xcb");
}
