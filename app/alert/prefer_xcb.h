#pragma once

#include <QProcessEnvironment>

// Wayland gives ordinary windows no way to stay above others or to appear on every workspace; X11
// does, and a Wayland session runs X11 programs through XWayland. So on Wayland, with XWayland
// present and no platform chosen by the user, the application draws through the xcb platform.

// Whether `environment` describes such a session.
[[nodiscard]] bool shouldPreferXcb(const QProcessEnvironment& environment);

// Sets QT_QPA_PLATFORM=xcb when shouldPreferXcb holds for this process. Call before the
// QGuiApplication is created.
void preferXcbOnWayland();
