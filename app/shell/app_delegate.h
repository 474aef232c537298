#pragma once

#include "app/shell/dashboard_window.h"
#include "app/shell/menu_content.h"
#include "core/clock.h"

#include <QObject>
#include <QStringList>

#include <memory>

class AppModel;
class TrayIcon;

// The running application: owns the one model for the life of the process, the dashboard window
// and the tray icon, and carries out the menu's commands.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(QStringList arguments, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The model, created on first use (a preview model with "--preview" among the arguments).
    AppModel& model();

    // Starts the updater, puts the icon in the tray and, unless started in the background, opens
    // the window.
    void start();
    // Shows, raises and activates the window, building it on first use.
    void openWindow();
    void perform(MenuContent::Command command);
    // Before the process ends: the ledger saved and no alert left on screen.
    void stop();

    [[nodiscard]] DashboardWindow& window() { return m_window; }

private:
    QStringList m_arguments;
    // The alert panels' clock; declared before the model, which owns the panels.
    SystemClock m_panelClock;
    std::unique_ptr<AppModel> m_model;
    DashboardWindow m_window;
    std::unique_ptr<TrayIcon> m_tray;
};
