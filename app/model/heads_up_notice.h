#pragma once

#include "core/meeting.h"

#include <functional>

// The desktop notification that tells of a meeting before its screen alert. There is at most one:
// showing another meeting, or the same one changed, replaces it.
class HeadsUpNotice {
public:
    virtual ~HeadsUpNotice() = default;

    // `join` runs when the user joins from the notification (which opens the meeting's link),
    // `snooze` when they snooze it; notification services without buttons offer neither.
    virtual void show(const Meeting& meeting, std::function<void()> join,
                      std::function<void()> snooze) = 0;
    virtual void withdraw() = 0;
};
