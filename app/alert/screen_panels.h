#pragma once

#include "app/alert/fallback_alert_panel.h"
#include "app/alert/meeting_alert_panel.h"
#include "app/alert/takeover_environment.h"
#include "app/alert/takeover_host.h"
#include "app/alert/takeover_view.h"
#include "app/overlay/alert_panels.h"
#include "core/clock.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QQmlComponent;
class QScreen;
class QWindow;

// The alert panels on the real displays: one MeetingAlertPanel per screen showing the takeover
// view, the primary screen's panel taking the keyboard. Where the view cannot be created, a
// FallbackAlertPanel takes that screen instead, so a broken view never leaves a display blank.
class ScreenPanels final : public AlertPanels {
public:
    // `clock` must outlive the panels. `reduceMotion` is asked at every open. `viewSource` is the
    // takeover view's QML file.
    ScreenPanels(const Clock& clock,
                 TakeoverEnvironment::UrlOpener openURL = TakeoverEnvironment::systemOpener(),
                 std::function<bool()> reduceMotion = {}, QUrl viewSource = TakeoverView::source());
    ~ScreenPanels() override;

    bool open(const Meeting& meeting, std::function<void()> acknowledge,
              std::function<void()> snooze) override;
    void closeAll() override;

    // The panels on screen showing the takeover view, in the order of the screen list at open.
    std::vector<MeetingAlertPanel*> panels() const;
    // The plain panels standing in for the view, in the same order.
    std::vector<FallbackAlertPanel*> fallbackPanels() const;

private:
    // The takeover view in a panel on `screen`; null when the view cannot be created.
    MeetingAlertPanel* takeoverPanel(QQmlComponent& component, const QVariantMap& properties,
                                     QScreen* screen, bool takesKeyboard,
                                     const std::function<void()>& acknowledge,
                                     const std::function<void()>& snooze);
    template <typename Panel>
    std::vector<Panel*> shown() const;

    // Declared before the panels: views may outlive a close until their deferred deletion, and
    // they use its engine and environment.
    TakeoverHost m_host;
    std::vector<QPointer<QWindow>> m_panels;
    // Closed panels waiting for their deferred deletion.
    std::vector<QPointer<QWindow>> m_closing;
};
