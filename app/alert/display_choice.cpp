/*
 * Finds out which display servers accept a connection, turns that into a platform and hands it to
 * Qt through QT_QPA_PLATFORM. probe() feeds choose(), whose answer platformVariable() turns into
 * the value for Qt. apply() runs that chain and keeps the outcome in the variables below, which
 * makePanels(), headless() and startEnvironment() read, so it has to run before them.
 * probeStatus() repeats the probe and the choice without storing the outcome.
 */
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
// Until apply() has run, this value and the empty reach above make makePanels() return
// ScreenPanels.
DisplayChoice::Platform s_platform = DisplayChoice::Platform::userChoice;
bool s_headless = false;
QProcessEnvironment s_startEnvironment;

bool x11Reachable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // xcb_connect() returns a connection object even when it fails, so success shows only in the
    // error state, and the object has to be released either way.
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
    // An empty variable counts as unset here, so the probe decides.
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return Platform::userChoice;
    // The order matters: with both servers reachable, a layer shell leads to wayland and its
    // absence to xcb. Wayland without a layer shell is taken only when X11 cannot be reached.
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

bool namedPlatformReachable(const QByteArray& platformValue, const Reach& reach) {
    // Qt tries the names in turn and aborts when none connects.
    for (const QByteArray& entry : platformValue.split(';')) {
        // Options after a colon are dropped, so "xcb:option" is tested as "xcb". split() returns
        // at least one element, even for an empty entry, so first() has something to return.
        const QByteArray name = entry.trimmed().split(':').first();
        if (name.isEmpty())
            continue;
        if (name == "xcb") {
            if (reach.x11)
                return true;
        } else if (name.startsWith("wayland")) {
            if (reach.wayland)
                return true;
        } else {
            // Names other than these two need no server, so "xcb;offscreen" passes even with no
            // display at all.
            return true;
        }
    }
    return false;
}

bool headless() {
    return s_headless;
}

QProcessEnvironment startEnvironment() {
    return s_startEnvironment;
}

int probeStatus() {
    const Reach reach = probe();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const Platform platform = choose(environment, reach);
    if (platform == Platform::none)
        return 1;
    if (platform == Platform::userChoice)
        return namedPlatformReachable(qgetenv("QT_QPA_PLATFORM"), reach) ? 0 : 1;
    // choose() returns xcb or wayland only for a server that was just reached, so nothing is left
    // to test.
    return 0;
}

Reach probe() {
    Reach reach;
    reach.x11 = x11Reachable();
    reach.wayland = waylandReachable();
    // The layer shell is asked about only once the compositor has accepted a connection.
    reach.layerShell = reach.wayland && LayerShellPanels::offered();
    return reach;
}

Reach apply() {
    // Copied before the qputenv() calls below: the choice and the later warning both depend on the
    // value the process started with.
    s_startEnvironment = QProcessEnvironment::systemEnvironment();
    const Reach reach = probe();
    Platform platform = choose(s_startEnvironment, reach);
    if (platform == Platform::userChoice &&
        !namedPlatformReachable(qgetenv("QT_QPA_PLATFORM"), reach)) {
        qCWarning(lcDisplay,
                  "QT_QPA_PLATFORM \"%s\" names no platform that can connect (DISPLAY \"%s\", "
                  "WAYLAND_DISPLAY \"%s\"): Hourward runs without windows until it can",
                  qgetenv("QT_QPA_PLATFORM").constData(), qgetenv("DISPLAY").constData(),
                  qgetenv("WAYLAND_DISPLAY").constData());
        platform = Platform::none;
        qputenv("QT_QPA_PLATFORM", platformVariable(platform));
    } else if (platform != Platform::userChoice) {
        qputenv("QT_QPA_PLATFORM", platformVariable(platform));
    }
    // Tests the saved environment because the variable itself is set by now. A non-empty start
    // value means that the warning above has already been given, so this one is left out.
    if (platform == Platform::none &&
        s_startEnvironment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        qCWarning(lcDisplay,
                  "No display can be reached (DISPLAY \"%s\", WAYLAND_DISPLAY \"%s\"): Hourward "
                  "runs without windows; phone alerts and the acknowledgment ledger go on, and it "
                  "moves to a display as soon as one can be reached",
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
    s_headless = platform == Platform::none;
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
