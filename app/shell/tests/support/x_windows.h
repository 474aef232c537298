#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// The top-level windows of the X server the test runs against ($DISPLAY), as a window manager
// would see them: enough to tell whether a program's window is on screen and to ask it to close.
namespace XWindows {

struct Window {
    std::uint32_t id = 0;
    QString title;
    bool viewable = false;
};

// Every window below the roots of all screens, in stacking order.
[[nodiscard]] QList<Window> all();

// How many windows titled `title` are viewable.
[[nodiscard]] int viewableCount(const QString& title);

// Sends WM_DELETE_WINDOW to every viewable window titled `title`, as a window manager's close
// button does; false when there is none.
bool requestClose(const QString& title);

} // namespace XWindows
