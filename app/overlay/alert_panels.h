#pragma once

#include "app/overlay/snooze_action.h"
#include "core/meeting.h"

#include <functional>
#include <utility>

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

    // `lost` runs when the panels of the open alert all left the screen without a close: the
    // connection to the display they were on went away.
    void whenLost(std::function<void()> lost) { m_lost = std::move(lost); }

protected:
    void reportLost() const {
        if (m_lost)
            m_lost();
    }

private:
    std::function<void()> m_lost;
};
