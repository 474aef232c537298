/*
 * Runs shouldPreferXcb() over a table of hand-built environments, so the outcome does not depend
 * on the variables of the machine that runs the test. The rows that expect true have a Wayland
 * variable and DISPLAY set and leave QT_QPA_PLATFORM unset.
 */
#include "app/alert/prefer_xcb.h"

#include <gtest/gtest.h>

namespace {

// A default-constructed QProcessEnvironment is empty rather than a copy of this process's
// variables. A name given twice keeps its last value.
QProcessEnvironment environment(std::initializer_list<std::pair<QString, QString>> variables) {
    QProcessEnvironment result;
    for (const auto& [name, value] : variables)
        result.insert(name, value);
    return result;
}

TEST(PreferXcbTest, WaylandSessionsWithXWaylandUseXcbUnlessTheUserChose) {
    struct Case {
        const char* name;
        QProcessEnvironment environment;
        bool xcb;
    };
    const Case cases[] = {
        {"wayland session with XWayland",
         environment({{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}), true},
        {"wayland display with XWayland",
         environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}}), true},
        {"wayland without XWayland", environment({{"XDG_SESSION_TYPE", "wayland"}}), false},
        {"X11 session", environment({{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}), false},
        {"platform chosen by the user",
         environment(
             {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}}),
         false},
        {"nothing", environment({}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shouldPreferXcb(c.environment), c.xcb);
    }
}

} // namespace
