#include "app/alert/layer_shell_panels.h"

#include "app/alert/action_relay.h"
#include "app/alert/input_guard.h"
#include "app/alert/wayland/layer_panel.h"
#include "app/alert/wayland/wayland_session.h"
#include "app/overlay/alert_log.h"
#include "app/ui/palette.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

LayerShellPanels::LayerShellPanels(const Clock& clock, TakeoverEnvironment::UrlOpener openURL,
                                   std::function<bool()> reduceMotion, QUrl viewSource)
    : m_host(clock, std::move(openURL), std::move(reduceMotion), std::move(viewSource)) {}

LayerShellPanels::~LayerShellPanels() {
    // The panels' views use the engine and the connection.
    m_panels.clear();
    m_component.reset();
}

bool LayerShellPanels::offered() {
    return WaylandSession::offersLayerShell();
}

bool LayerShellPanels::open(const Meeting& meeting, std::function<void()> acknowledge,
                            std::function<void()> snooze) {
    closeAll();
    if (!m_session || !m_session->connected()) {
        // Later: closed panels waiting for their deletion still use the old connection.
        if (m_session)
            m_session.release()->deleteLater();
        m_session = WaylandSession::connect();
        if (!m_session) {
            qCWarning(lcAlert, "The Wayland compositor cannot be reached for the alert");
            return false;
        }
        m_session->watchOutputs([this](wl_output* output) { addPanel(output); },
                                [this](wl_output* output) { removePanel(output); });
        connect(m_session.get(), &WaylandSession::disconnected, this, [this] { m_panels.clear(); });
    }
    m_component = std::make_unique<QQmlComponent>(&m_host.prepare(), m_host.viewSource());
    // Creating from a component with errors crashes in Qt 6.4 rather than failing.
    if (!m_component->isReady()) {
        qCWarning(lcAlert, "The alert view could not be loaded: %s",
                  qPrintable(m_component->errorString()));
        m_component.reset();
        return false;
    }
    m_properties = TakeoverView::properties(meeting, m_host.environment());
    m_acknowledge = std::move(acknowledge);
    m_snooze = std::move(snooze);
    for (wl_output* output : m_session->outputs())
        addPanel(output);
    m_session->flush();
    return !m_panels.empty();
}

void LayerShellPanels::addPanel(wl_output* output) {
    // Outputs announced while no alert is up wait for the next one.
    if (!m_component)
        return;
    auto window = std::make_unique<QQuickWindow>();
    window->setTitle(QStringLiteral("Hourward meeting alert"));
    window->setColor(Palette::night());
    InputGuard::install(*window);
    QObject* created = m_component->createWithInitialProperties(m_properties);
    auto* view = qobject_cast<QQuickItem*>(created);
    if (!view) {
        qCWarning(lcAlert, "The alert view could not be created: %s",
                  qPrintable(m_component->errorString()));
        delete created;
        return;
    }
    view->setParent(window.get());
    view->setParentItem(window->contentItem());
    QQuickItem* content = window->contentItem();
    const auto fit = [content, view] {
        view->setSize(content->size());
    };
    QObject::connect(content, &QQuickItem::widthChanged, view, fit);
    QObject::connect(content, &QQuickItem::heightChanged, view, fit);
    ActionRelay::attach(*view, m_acknowledge, m_snooze);
    auto panel = std::make_unique<LayerPanel>(*m_session, output, std::move(window));
    // The compositor closes a panel whose output went; the alert stays on the others.
    connect(panel.get(), &LayerPanel::closed, this, [this, output] { removePanel(output); });
    m_panels.push_back(std::move(panel));
}

void LayerShellPanels::removePanel(wl_output* output) {
    // Later, not now: this may run inside the panel's own callback.
    for (auto it = m_panels.begin(); it != m_panels.end(); ++it) {
        if ((*it)->output() == output) {
            (*it).release()->deleteLater();
            m_panels.erase(it);
            return;
        }
    }
}

void LayerShellPanels::closeAll() {
    // Deleted later: the last press may still be running inside one of the views.
    for (std::unique_ptr<LayerPanel>& panel : m_panels)
        panel.release()->deleteLater();
    m_panels.clear();
    m_component.reset();
}
