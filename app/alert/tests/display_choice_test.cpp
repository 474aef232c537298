/*
 * Checks how the display platform is chosen. Most tests pass in a made-up environment and a Reach,
 * whose three flags are X11, Wayland and the layer shell in that order, so their results do not
 * depend on the desktop they run on. Only the last one probes for real, with display names meant
 * to lead nowhere.
 */
#include "app/alert/display_choice.h"

#include <gtest/gtest.h>

namespace {

using DisplayChoice::Platform;
using DisplayChoice::Reach;

// Starts from an empty environment, so no variable of the machine running the tests gets in.
QProcessEnvironment environment(std::initializer_list<std::pair<QString, QString>> variables) {
    QProcessEnvironment result;
    for (const auto& [name, value] : variables)
        result.insert(name, value);
    return result;
}

// With both display servers reachable the layer shell decides: {true, true, true} gives wayland,
// {true, true, false} gives xcb. A QT_QPA_PLATFORM set by the user comes before all of that.
TEST(DisplayChoiceTest, ThePlatformFollowsWhatTheSessionCanReach) {
    struct Case {
        const char* name;
        QProcessEnvironment environment;
        Reach reach;
        Platform platform;
    };
    const QProcessEnvironment session = environment({{"XDG_SESSION_TYPE", "wayland"}});
    const Case cases[] = {
        {"layer shell with XWayland (sway, KDE Plasma)",
         session,
         {true, true, true},
         Platform::wayland},
        {"no layer shell, with XWayland (GNOME)", session, {true, true, false}, Platform::xcb},
        {"no layer shell, XWayland refusing", session, {false, true, false}, Platform::wayland},
        {"layer shell, XWayland refusing", session, {false, true, true}, Platform::wayland},
        {"X11 session",
         environment({{"XDG_SESSION_TYPE", "x11"}}),
         {true, false, false},
         Platform::xcb},
        {"no display reachable", session, {false, false, false}, Platform::none},
        {"platform chosen by the user",
         environment({{"XDG_SESSION_TYPE", "wayland"}, {"QT_QPA_PLATFORM", "xcb"}}),
         {true, true, true},
         Platform::userChoice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayChoice::choose(c.environment, c.reach), c.platform);
    }
}

TEST(DisplayChoiceTest, EveryChoiceFallsBackToRunningOffScreen) {
    EXPECT_EQ(DisplayChoice::platformVariable(Platform::xcb), "xcb;wayland;offscreen");
    EXPECT_EQ(DisplayChoice::platformVariable(Platform::wayland), "wayland;xcb;offscreen");
    EXPECT_EQ(DisplayChoice::platformVariable(Platform::none), "offscreen");
}

// In a list one reachable entry is enough: "wayland;xcb" passes with X11 alone. Options after a
// colon do not count, so "xcb:nograb" needs X11 just as "xcb" does, and "wayland-egl" needs
// Wayland. Names that need neither server, such as "offscreen", pass with nothing reachable, but
// an empty value does not.
TEST(DisplayChoiceTest, APlatformTheUserNamesMustBeAbleToConnect) {
    struct Case {
        const char* value;
        Reach reach;
        bool reachable;
    };
    const Case cases[] = {
        {"xcb", {false, true, true}, false},
        {"xcb", {true, false, false}, true},
        {"wayland", {true, false, false}, false},
        {"wayland-egl", {false, true, false}, true},
        {"wayland;xcb", {true, false, false}, true},
        {"xcb:nograb", {false, false, false}, false},
        {"offscreen", {false, false, false}, true},
        {"vnc:size=800x600", {false, false, false}, true},
        {"", {false, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DisplayChoice::namedPlatformReachable(c.value, c.reach), c.reachable);
    }
}

TEST(DisplayChoiceTest, ARefusingXServerIsNotReachable) {
    // A display number no server listens on, and no compositor.
    qputenv("DISPLAY", ":987");
    // Both variables stay changed for the rest of the process; the other tests here do not read
    // them.
    qputenv("WAYLAND_DISPLAY", "hourward-no-such-compositor");
    const Reach reach = DisplayChoice::probe();
    EXPECT_FALSE(reach.x11);
    EXPECT_FALSE(reach.wayland);
    EXPECT_FALSE(reach.layerShell);
}

} // namespace
