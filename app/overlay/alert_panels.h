#pragma once

#include "app/overlay/snooze_action.h"
#include "core/meeting.h"

#include <functional>

// The full-screen panels of one alert: one per display, above every other window, showing the
// takeover view. The overlay controller decides when; an implementation only knows how.
class AlertPanels {
public:
    virtual ~AlertPanels() = default;

    // Covers every display with a panel showing `meeting`. Only the primary display's panel takes
    // keyboard focus. The actions are handed to the view unchanged. False when not a single panel
    // could be put on screen.
    [[nodiscard]] virtual bool open(const Meeting& meeting, std::function<void()> acknowledge,
                                    SnoozeAction snooze) = 0;
    // Takes every panel off the screen and releases it. Harmless when nothing is open.
    virtual void closeAll() = 0;
};
