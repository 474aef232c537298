#pragma once

#include "app/alert/takeover_environment.h"
#include "app/alert/takeover_host.h"
#include "app/alert/takeover_view.h"
#include "app/overlay/alert_panels.h"
#include "core/clock.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class LayerPanel;
class QQmlComponent;
class WaylandSession;
struct wl_output;

// The alert panels where the Wayland compositor offers the layer shell (wlroots desktops such as
// sway, and KDE Plasma): one overlay-layer surface per output, each holding the keyboard
// exclusively, so no key reaches the window behind. Outputs that appear while an alert is up get
// their panel; outputs that go lose theirs, and the alert stays. The connection is made at the
// first alert and made again at a later one if the compositor went away.
class LayerShellPanels final : public QObject, public AlertPanels {
    Q_OBJECT

public:
    LayerShellPanels(const Clock& clock,
                     TakeoverEnvironment::UrlOpener openURL = TakeoverEnvironment::systemOpener(),
                     std::function<bool()> reduceMotion = {},
                     QUrl viewSource = TakeoverView::source());
    ~LayerShellPanels() override;

    // Whether the session's compositor offers the layer shell; asks it over a short connection.
    static bool offered();

    bool open(const Meeting& meeting, std::function<void()> acknowledge,
              std::function<void()> snooze) override;
    void closeAll() override;

    // The outputs showing a panel now.
    std::size_t panelCount() const { return m_panels.size(); }

private:
    void addPanel(wl_output* output);
    void removePanel(wl_output* output);

    TakeoverHost m_host;
    std::unique_ptr<WaylandSession> m_session;
    // What the open alert shows, for panels of outputs that come later.
    std::unique_ptr<QQmlComponent> m_component;
    QVariantMap m_properties;
    std::function<void()> m_acknowledge;
    std::function<void()> m_snooze;
    std::vector<std::unique_ptr<LayerPanel>> m_panels;
};
