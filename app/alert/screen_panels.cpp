#include "app/alert/screen_panels.h"

#include "app/alert/takeover_view.h"
#include "app/ui/desktop_appearance.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

namespace {

// Hands the view's signals to the caller's actions.
class ActionRelay : public QObject {
    Q_OBJECT

public:
    ActionRelay(std::function<void()> acknowledge, std::function<void()> snooze, QObject* parent)
        : QObject(parent), m_acknowledge(std::move(acknowledge)), m_snooze(std::move(snooze)) {}

public Q_SLOTS:
    void acknowledge() {
        if (m_acknowledge)
            m_acknowledge();
    }
    void snooze() {
        if (m_snooze)
            m_snooze();
    }

private:
    std::function<void()> m_acknowledge;
    std::function<void()> m_snooze;
};

} // namespace

ScreenPanels::ScreenPanels(const Clock& clock, TakeoverEnvironment::UrlOpener openURL,
                           std::function<bool()> reduceMotion)
    : m_clock(clock), m_openURL(std::move(openURL)), m_reduceMotion(std::move(reduceMotion)) {
    if (!m_reduceMotion)
        m_reduceMotion = [] {
            return DesktopAppearance::instance().reduceMotion();
        };
    m_environment = std::make_unique<TakeoverEnvironment>(m_clock, m_openURL, false);
}

ScreenPanels::~ScreenPanels() {
    // At once, not later: the views use the engine and the environment that go with this object.
    for (const QPointer<MeetingAlertPanel>& panel : m_panels)
        delete panel;
    for (const QPointer<MeetingAlertPanel>& panel : m_closing)
        delete panel;
}

void ScreenPanels::open(const Meeting& meeting, std::function<void()> acknowledge,
                        std::function<void()> snooze) {
    closeAll();
    if (!m_engine)
        m_engine = std::make_unique<QQmlEngine>();
    m_environment->setReduceMotion(m_reduceMotion());
    QQmlComponent component(m_engine.get(), TakeoverView::source());
    const QVariantMap properties = TakeoverView::properties(meeting, *m_environment);

    // Creating from a component with errors crashes in Qt 6.4 rather than failing.
    if (!component.isReady()) {
        qWarning("Hourward: the alert view could not be loaded: %s",
                 qPrintable(component.errorString()));
        return;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* panel = new MeetingAlertPanel(screen, screen == primary);
        auto* view = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
        if (!view) {
            qWarning("Hourward: the alert view could not be created: %s",
                     qPrintable(component.errorString()));
            delete panel;
            continue;
        }
        view->setParent(panel);
        view->setParentItem(panel->contentItem());
        // The view fills the panel at every size the display takes.
        const auto fit = [panel, view] {
            view->setSize(panel->contentItem()->size());
        };
        QObject::connect(panel->contentItem(), &QQuickItem::widthChanged, view, fit);
        QObject::connect(panel->contentItem(), &QQuickItem::heightChanged, view, fit);
        fit();
        auto* relay = new ActionRelay(acknowledge, snooze, view);
        QObject::connect(view, SIGNAL(acknowledge()), relay, SLOT(acknowledge()));
        QObject::connect(view, SIGNAL(snooze()), relay, SLOT(snooze()));
        m_panels.emplace_back(panel);
        panel->present();
    }
}

void ScreenPanels::closeAll() {
    // Deleted later: the last press may still be running inside one of the views.
    std::erase_if(m_closing, [](const QPointer<MeetingAlertPanel>& panel) { return !panel; });
    for (const QPointer<MeetingAlertPanel>& panel : m_panels) {
        if (panel) {
            panel->close();
            panel->deleteLater();
            m_closing.push_back(panel);
        }
    }
    m_panels.clear();
}

std::vector<MeetingAlertPanel*> ScreenPanels::panels() const {
    std::vector<MeetingAlertPanel*> shown;
    for (const QPointer<MeetingAlertPanel>& panel : m_panels) {
        if (panel)
            shown.push_back(panel);
    }
    return shown;
}

#include "screen_panels.moc"
