/*
 * Puts one window on each screen for an alert, with the takeover view where it can be created and
 * a plain panel elsewhere. A closed panel moves from m_panels to m_closing, where it waits for the
 * event loop to delete it. Both lists hold QPointers, which turn null once a window is destroyed,
 * so the same window can be deleted by the event loop or by the destructor without either having
 * to tell the other.
 */
#include "app/alert/screen_panels.h"

#include "app/alert/action_relay.h"
#include "app/alert/memory_release.h"
#include "app/overlay/alert_log.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

ScreenPanels::ScreenPanels(const Clock& clock, TakeoverEnvironment::UrlOpener openURL,
                           std::function<bool()> reduceMotion, QUrl viewSource)
    : m_host(clock, std::move(openURL), std::move(reduceMotion), std::move(viewSource)) {}

ScreenPanels::~ScreenPanels() {
    // At once, not later: the views use the engine and the environment that go with this object.
    for (const QPointer<QWindow>& panel : m_panels)
        delete panel;
    // These already have a deferred deletion pending, but it may not run before m_host goes.
    // Entries deleted meanwhile are null, and deleting null does nothing.
    for (const QPointer<QWindow>& panel : m_closing)
        delete panel;
}

bool ScreenPanels::open(const Meeting& meeting, std::function<void()> acknowledge,
                        std::function<void()> snooze) {
    // A second open replaces the alert that is up instead of stacking windows over it.
    closeAll();
    QQmlComponent component(&m_host.prepare(), m_host.viewSource());
    const QVariantMap properties = TakeoverView::properties(meeting, m_host.environment());

    // Creating from a component with errors crashes in Qt 6.4 rather than failing.
    const bool viewLoaded = component.isReady();
    if (!viewLoaded)
        qCWarning(lcAlert, "The alert view could not be loaded; plain panels stand in: %s",
                  qPrintable(component.errorString()));
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        const bool takesKeyboard = screen == primary;
        QWindow* panel = nullptr;
        if (viewLoaded) {
            // The callbacks are passed on as they are, not moved, because the loop needs them
            // again for the next screen.
            MeetingAlertPanel* takeover =
                takeoverPanel(component, properties, screen, takesKeyboard, acknowledge, snooze);
            if (takeover)
                takeover->present();
            panel = takeover;
        }
        // Reached both when the component failed to load and when creating the view failed for
        // this screen alone, so one screen can show a plain panel while another shows the view.
        if (!panel) {
            auto* fallback =
                new FallbackAlertPanel(screen, takesKeyboard, meeting, acknowledge, snooze);
            fallback->present();
            panel = fallback;
        }
        // A window the windowing system refused is no panel.
        if (!panel->handle() || !panel->isVisible()) {
            qCWarning(lcAlert, "No alert window could be opened on screen %s",
                      qPrintable(screen->name()));
            delete panel;
            continue;
        }
        m_panels.emplace_back(panel);
    }
    // False when no screen yielded a window, which includes an empty screen list.
    return !m_panels.empty();
}

MeetingAlertPanel* ScreenPanels::takeoverPanel(QQmlComponent& component,
                                               const QVariantMap& properties, QScreen* screen,
                                               bool takesKeyboard,
                                               const std::function<void()>& acknowledge,
                                               const std::function<void()>& snooze) {
    QObject* created = component.createWithInitialProperties(properties);
    auto* view = qobject_cast<QQuickItem*>(created);
    if (!view) {
        qCWarning(lcAlert, "The alert view could not be created; a plain panel stands in: %s",
                  qPrintable(created ? QStringLiteral("the view is not an item")
                                     : component.errorString()));
        // Not null when the QML root was created but is no QQuickItem; it has no owner yet, so it
        // is deleted here.
        delete created;
        return nullptr;
    }
    auto* panel = new MeetingAlertPanel(screen, takesKeyboard);
    // The two parents do different jobs: the QObject parent makes the panel delete the view with
    // itself, the item parent places the view in the panel's scene.
    view->setParent(panel);
    view->setParentItem(panel->contentItem());
    // The view fills the panel at every size the display takes.
    const auto fit = [panel, view] {
        view->setSize(panel->contentItem()->size());
    };
    // With the view as context object, the connections end when the view is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(panel->contentItem(), &QQuickItem::widthChanged, view, fit);
    QObject::connect(panel->contentItem(), &QQuickItem::heightChanged, view, fit);
    // The signals report only later changes, so the size the panel has already is applied by hand.
    fit();
    ActionRelay::attach(*view, acknowledge, snooze);
    return panel;
}

void ScreenPanels::closeAll() {
    // Deleted later: the last press may still be running inside one of the views.
    std::erase_if(m_closing, [](const QPointer<QWindow>& panel) { return !panel; });
    std::vector<QObject*> closed;
    for (const QPointer<QWindow>& panel : m_panels) {
        if (panel) {
            panel->close();
            panel->deleteLater();
            // Remembered so that the destructor can still delete the panel if the event loop has
            // not got to it.
            m_closing.push_back(panel);
            closed.push_back(panel);
        }
    }
    m_panels.clear();
    // With two panels closed, the heap is trimmed after the second one is destroyed, not at the
    // close itself, when the views still hold their memory.
    MemoryRelease::afterDestruction(closed);
}

template <typename Panel>
std::vector<Panel*> ScreenPanels::shown() const {
    std::vector<Panel*> found;
    for (const QPointer<QWindow>& window : m_panels) {
        // Null both for a window of the other panel type and for one already destroyed, so either
        // is skipped.
        if (auto* panel = qobject_cast<Panel*>(window.data()))
            found.push_back(panel);
    }
    return found;
}

std::vector<MeetingAlertPanel*> ScreenPanels::panels() const {
    return shown<MeetingAlertPanel>();
}

std::vector<FallbackAlertPanel*> ScreenPanels::fallbackPanels() const {
    return shown<FallbackAlertPanel>();
}
