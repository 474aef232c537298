#pragma once

#include "app/shell/dashboard_window.h"
#include "app/shell/menu_content.h"
#include "app/shell/quit_after_keyring.h"
#include "app/shell/update_manager.h"
#include "core/clock.h"

#include <QObject>
#include <QStringList>

#include <memory>

class AppModel;
class TrayIcon;

// The running application: owns the one model for the life of the process, the update manager,
// the dashboard window and the tray icon, and carries out the menu's commands.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // `startToken` is the launcher's activation token for the window this start opens.
    explicit AppDelegate(QStringList arguments, QString startToken = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The model, created on first use (a preview model with "--preview" among the arguments).
    AppModel& model();

    // Starts the updater, puts the icon in the tray and, unless started in the background, opens
    // the window.
    void start();
    // Shows, raises and activates the window, building it on first use; `token` is the caller's
    // activation token, when it has one.
    void openWindow(const QString& token = {});
    void perform(MenuContent::Command command);
    // Before the process ends: the ledger saved and no alert left on screen.
    void stop();

    [[nodiscard]] DashboardWindow& window() { return m_window; }

private:
    QStringList m_arguments;
    QString m_startToken;
    // The alert panels' clock; declared before the model, which owns the panels.
    SystemClock m_panelClock;
    std::unique_ptr<AppModel> m_model;
    // Declared before the window, which hands it to the settings screen.
    UpdateManager m_updates{UpdateServices::system()};
    DashboardWindow m_window{&m_updates};
    std::unique_ptr<TrayIcon> m_tray;
    // "Quit Hourward" waits for the keyring's saves under way.
    QuitAfterKeyring m_quit;
};
