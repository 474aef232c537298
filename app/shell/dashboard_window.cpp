#include "app/shell/dashboard_window.h"

#include "app/alert/memory_release.h"
#include "app/shell/tray_advice.h"
#include "app/shell/window_activation.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSystemTrayIcon>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(lcWindow, "hourward.window")

} // namespace

DashboardWindow::DashboardWindow(QObject* updates, QObject* parent)
    : QObject(parent), m_updates(updates) {}

DashboardWindow::~DashboardWindow() {
    // Deleted here by hand because the members go after this body, and the window must not outlive
    // the QML engine it was created with.
    delete m_window;
}

void DashboardWindow::build() {
    // A window reopened before the closed one was deleted shares its engine, which must outlive
    // the views it made.
    if (!m_engine)
        m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(
        m_engine.get(),
        QUrl(QStringLiteral("qrc:/qt-project.org/imports/Hourward/Shell/DashboardWindow.qml")));
    // Asked on every open: a tray host that starts or stops later (the extension switched on or
    // off) shows in the next window.
    m_window = qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{QStringLiteral("updates"), QVariant::fromValue(m_updates)},
         {QStringLiteral("trayMissing"), !QSystemTrayIcon::isSystemTrayAvailable()},
         {QStringLiteral("trayAdvice"),
          TrayAdvice::noTrayLine(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))}}));
    if (!m_window) {
        qCWarning(lcWindow, "The Hourward window could not be built: %s",
                  qPrintable(component.errorString()));
        return;
    }
    m_window->setObjectName(QStringLiteral("dashboard"));
    connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible || !m_window)
            return;
        // Dropped after the close has run its course; the next open builds a fresh one. What
        // its scene and the GL driver freed goes back to the system, or the tray would keep the
        // open window's size all day.
        MemoryRelease::afterDestruction({m_window.data()}, [self = QPointer(this)] {
            if (self && !self->m_window)
                self->m_engine.reset();
            MemoryRelease::returnFreePages();
        });
        m_window->deleteLater();
        m_window = nullptr;
    });
    connect(m_window, &QQuickWindow::frameSwapped, this, [this] {
        if (m_shown)
            return;
        m_shown = true;
        Q_EMIT contentShown();
    });
}

void DashboardWindow::open(const QString& token) {
    if (!m_window)
        build();
    if (!m_window)
        return;
    WindowActivation::activate(m_window, token);
}
