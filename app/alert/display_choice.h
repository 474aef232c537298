#pragma once

#include "app/overlay/alert_panels.h"
#include "core/clock.h"

#include <QByteArray>
#include <QProcessEnvironment>

#include <memory>

// Which windowing platform the application draws through, chosen before the QGuiApplication from
// what the session can actually reach, so that a display that refuses the connection never aborts
// the program.
//
// Wayland gives ordinary windows no way to stay above others or to take the keyboard. Where the
// compositor offers the layer shell (wlroots desktops, KDE Plasma) the alert draws its own
// overlay surfaces and Qt runs natively; elsewhere (GNOME) XWayland's override-redirect windows
// do that job, so Qt runs through xcb. Without XWayland Qt runs natively; without any display it
// runs off screen, and the phone alert and the ledger go on.
namespace DisplayChoice {

// What the session offers, as probed.
struct Reach {
    bool x11 = false;
    bool wayland = false;
    bool layerShell = false;
};

enum class Platform { userChoice, xcb, wayland, none };

// The platform for `environment` and `reach`; pure, for the tests.
[[nodiscard]] Platform choose(const QProcessEnvironment& environment, const Reach& reach);
// The QT_QPA_PLATFORM value for `platform`: the choice first, then what may stand in for it.
[[nodiscard]] QByteArray platformVariable(Platform platform);

// Connects briefly to the X server and the Wayland compositor the environment names.
[[nodiscard]] Reach probe();

// Probes, sets QT_QPA_PLATFORM (and the software scene graph for layer-shell panels), and warns
// once under hourward.window when no display can be reached. Returns what was probed. Call
// before the QGuiApplication is created.
Reach apply();

// Whether `platformValue` (a QT_QPA_PLATFORM list) names a platform that can connect with what
// was probed: xcb needs the X server, the Wayland platforms the compositor; any other platform
// (offscreen, vnc, eglfs …) needs neither.
[[nodiscard]] bool namedPlatformReachable(const QByteArray& platformValue, const Reach& reach);

// Whether apply() found no display to draw on (the program then runs off screen and watches for
// one), and the environment the process started with, before apply() changed it.
[[nodiscard]] bool headless();
[[nodiscard]] QProcessEnvironment startEnvironment();

// For a short-lived probe process: 0 when the display its environment names can be reached (in
// the platform QT_QPA_PLATFORM names, when it names one), 1 otherwise.
[[nodiscard]] int probeStatus();

// The alert panels for what apply() chose: layer-shell surfaces where the compositor offers
// them (and, without any display, in case one comes), Qt windows otherwise.
[[nodiscard]] std::unique_ptr<AlertPanels> makePanels(const Clock& clock);

} // namespace DisplayChoice
