#include "app/alert/display_choice.h"

#include "app/alert/layer_shell_panels.h"
#include "app/alert/screen_panels.h"
#include "app/ui/offscreen_render.h"

#include <QLoggingCategory>

#include <wayland-client.h>
#include <xcb/xcb.h>

namespace {

Q_LOGGING_CATEGORY(lcDisplay, "hourward.window")

// What apply() found, for makePanels.
DisplayChoice::Reach s_applied;
DisplayChoice::Platform s_platform = DisplayChoice::Platform::userChoice;

bool x11Reachable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

bool waylandReachable() {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false;
    wl_display_disconnect(display);
    return true;
}

} // namespace

namespace DisplayChoice {

Platform choose(const QProcessEnvironment& environment, const Reach& reach) {
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return Platform::userChoice;
    if (reach.wayland && reach.layerShell)
        return Platform::wayland;
    if (reach.x11)
        return Platform::xcb;
    if (reach.wayland)
        return Platform::wayland;
    return Platform::none;
}

QByteArray platformVariable(Platform platform) {
    // Qt tries the names in turn; "offscreen" last keeps the program running whatever fails.
    switch (platform) {
    case Platform::xcb:
        return "xcb;wayland;offscreen";
    case Platform::wayland:
        return "wayland;xcb;offscreen";
    case Platform::none:
    case Platform::userChoice:
        break;
    }
    return "offscreen";
}

Reach probe() {
    Reach reach;
    reach.x11 = x11Reachable();
    reach.wayland = waylandReachable();
    reach.layerShell = reach.wayland && LayerShellPanels::offered();
    return reach;
}

Reach apply() {
    const Reach reach = probe();
    const Platform platform = choose(QProcessEnvironment::systemEnvironment(), reach);
    if (platform != Platform::userChoice)
        qputenv("QT_QPA_PLATFORM", platformVariable(platform));
    if (platform == Platform::none)
        qCWarning(lcDisplay,
                  "No display can be reached (DISPLAY \"%s\", WAYLAND_DISPLAY \"%s\"): Hourward "
                  "runs without windows; phone alerts and the acknowledgment ledger go on, and "
                  "each screen alert tries the Wayland display again",
                  qgetenv("DISPLAY").constData(), qgetenv("WAYLAND_DISPLAY").constData());
    else if (platform == Platform::wayland && !reach.x11 && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qCWarning(lcDisplay,
                  "The X display \"%s\" refused the connection; Hourward runs natively "
                  "on Wayland",
                  qgetenv("DISPLAY").constData());
    // The layer-shell panels draw their views off screen, which only the software scene graph
    // does frame after frame; it must be chosen before the first Qt Quick window.
    if (reach.layerShell || platform == Platform::none)
        OffscreenRender::useSoftwareRendering();
    s_applied = reach;
    s_platform = platform;
    return reach;
}

std::unique_ptr<AlertPanels> makePanels(const Clock& clock) {
    // Without any display the layer-shell panels connect anew at every alert, so a compositor
    // that comes later still shows it.
    if (s_applied.layerShell || s_platform == Platform::none)
        return std::make_unique<LayerShellPanels>(clock);
    return std::make_unique<ScreenPanels>(clock);
}

} // namespace DisplayChoice
