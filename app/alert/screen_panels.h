#pragma once

#include "app/alert/alert_panels.h"
#include "app/alert/meeting_alert_panel.h"
#include "app/alert/takeover_environment.h"
#include "core/clock.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QQmlEngine;

// The alert panels on the real displays: one MeetingAlertPanel per screen showing the takeover
// view, the primary screen's panel taking the keyboard.
class ScreenPanels final : public AlertPanels {
public:
    // `clock` must outlive the panels. `reduceMotion` is asked at every open.
    ScreenPanels(const Clock& clock,
                 TakeoverEnvironment::UrlOpener openURL = TakeoverEnvironment::systemOpener(),
                 std::function<bool()> reduceMotion = {});
    ~ScreenPanels() override;

    void open(const Meeting& meeting, std::function<void()> acknowledge,
              std::function<void()> snooze) override;
    void closeAll() override;

    // The panels on screen, in the order of the screen list at open.
    std::vector<MeetingAlertPanel*> panels() const;

private:
    const Clock& m_clock;
    TakeoverEnvironment::UrlOpener m_openURL;
    std::function<bool()> m_reduceMotion;
    // Declared before the panels: views may outlive a close until their deferred deletion, and
    // they use both.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<TakeoverEnvironment> m_environment;
    std::vector<QPointer<MeetingAlertPanel>> m_panels;
    // Closed panels waiting for their deferred deletion.
    std::vector<QPointer<MeetingAlertPanel>> m_closing;
};
