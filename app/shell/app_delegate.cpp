#include "app/shell/app_delegate.h"

#include "app/alert/canberra_sound.h"
#include "app/alert/display_choice.h"
#include "app/model/app_model.h"
#include "app/shell/start_flags.h"
#include "app/shell/system_login_item.h"
#include "app/shell/tray_icon.h"
#include "app/shell/update_manager.h"

#include <QApplication>

AppDelegate::AppDelegate(QStringList arguments, QObject* parent)
    : QObject(parent), m_arguments(std::move(arguments)), m_window(UpdateManager::shared()) {}

AppDelegate::~AppDelegate() {
    AppModel::setInstance(nullptr);
}

AppModel& AppDelegate::model() {
    if (!m_model) {
        m_model =
            std::make_unique<AppModel>(AppServices::system(DisplayChoice::makePanels(m_panelClock),
                                                           std::make_unique<CanberraSound>(),
                                                           std::make_unique<SystemLoginItem>()),
                                       m_arguments.contains(StartFlags::preview));
        AppModel::setInstance(m_model.get());
    }
    return *m_model;
}

void AppDelegate::start() {
    AppModel& appModel = model();
    UpdateManager::shared()->start(&appModel, m_arguments);
    m_tray = std::make_unique<TrayIcon>(appModel, [] { return SystemClock().now(); });
    connect(m_tray.get(), &TrayIcon::commandChosen, this, &AppDelegate::perform);
    connect(m_tray.get(), &TrayIcon::clicked, this, &AppDelegate::openWindow);
    m_tray->show();

    if (m_arguments.contains(StartFlags::previewOverlay)) {
        connect(&m_window, &DashboardWindow::contentShown, &appModel, &AppModel::previewAlert,
                Qt::SingleShotConnection);
    }
    if (!m_arguments.contains(StartFlags::background))
        openWindow();
}

void AppDelegate::openWindow() {
    m_window.open();
}

void AppDelegate::perform(MenuContent::Command command) {
    AppModel& appModel = model();
    switch (command) {
    case MenuContent::Command::none:
        break;
    case MenuContent::Command::openWindow:
        openWindow();
        break;
    case MenuContent::Command::previewAlert:
        appModel.previewAlert();
        break;
    case MenuContent::Command::checkForUpdates:
        UpdateManager::shared()->checkForUpdates();
        break;
    case MenuContent::Command::refresh:
        appModel.requestRefresh();
        break;
    case MenuContent::Command::pauseAlerts:
        appModel.pauseAlerts();
        break;
    case MenuContent::Command::resumeAlerts:
        appModel.resumeAlerts();
        break;
    case MenuContent::Command::quit:
        QApplication::quit();
        break;
    }
}

void AppDelegate::stop() {
    if (!m_model)
        return;
    m_model->overlay().close();
    m_model->save();
}
