#include "app/alert/layer_shell_panels.h"

#include "app/alert/action_relay.h"
#include "app/alert/input_guard.h"
#include "app/alert/memory_release.h"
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
        // A compositor that did not answer is not asked at every pass: each try waits for it.
        if (m_failedConnect.isValid() && m_failedConnect.elapsed() < kRetryConnectAfter.count())
            return false;
        // Later: closed panels waiting for their deletion still use the old connection.
        if (m_session)
            m_session.release()->deleteLater();
        m_session = WaylandSession::connect();
        if (!m_session) {
            qCWarning(lcAlert, "The Wayland compositor cannot be reached for the alert");
            m_failedConnect.start();
            return false;
        }
        m_failedConnect.invalidate();
        m_session->watchOutputs([this](uint32_t output) { addPanel(output); },
                                [this](uint32_t output) { removePanel(output); });
        connect(m_session.get(), &WaylandSession::disconnected, this, [this] {
            // Their surfaces went with the connection; the overlay learns that the alert is
            // off the screen and shows it again at its next pass, over a new connection.
            const bool wereUp = !m_panels.empty();
            closeAll();
            if (wereUp)
                reportLost();
        });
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
    for (uint32_t output : m_session->outputs())
        addPanel(output);
    m_session->flush();
    return !m_panels.empty();
}

void LayerShellPanels::addPanel(uint32_t output) {
    // Outputs announced while no alert is up wait for the next one.
    if (!m_component)
        return;
    QObject* created = m_component->createWithInitialProperties(m_properties);
    auto* view = qobject_cast<QQuickItem*>(created);
    if (!view) {
        qCWarning(lcAlert, "The alert view could not be created: %s",
                  qPrintable(m_component->errorString()));
        delete created;
        return;
    }
    auto panel = std::make_unique<LayerPanel>(*m_session, output);
    QQuickWindow& window = panel->window();
    window.setColor(Palette::night());
    InputGuard::install(window);
    panel->setView(view);
    ActionRelay::attach(*view, m_acknowledge, m_snooze);
    // The compositor closes a panel whose output went; the alert stays on the others.
    connect(panel.get(), &LayerPanel::closed, this, [this, output] { removePanel(output); });
    m_panels.push_back(std::move(panel));
}

void LayerShellPanels::removePanel(uint32_t output) {
    // Later, not now: this may run inside the panel's own callback.
    for (auto it = m_panels.begin(); it != m_panels.end(); ++it) {
        if ((*it)->outputName() == output) {
            (*it).release()->deleteLater();
            m_panels.erase(it);
            return;
        }
    }
}

void LayerShellPanels::closeAll() {
    // Deleted later: the last press may still be running inside one of the views.
    std::vector<QObject*> closed;
    for (std::unique_ptr<LayerPanel>& panel : m_panels) {
        closed.push_back(panel.get());
        panel.release()->deleteLater();
    }
    m_panels.clear();
    m_component.reset();
    // Drawing frees most of what it took; the heap keeps it resident unless handed back.
    MemoryRelease::afterDestruction(closed);
}
