/*
 * Ties the model, updater, window and tray icon together for one run of the program. The model is
 * built on first request and shared by later callers; start() gets it first, because the updater
 * and the tray icon both need it. Tray commands come back through perform(), which passes them to
 * the model, the updater, the window or the application's quit.
 */
#include "app/shell/app_delegate.h"

#include "app/alert/canberra_sound.h"
#include "app/alert/display_choice.h"
#include "app/keyring/secret_cache.h"
#include "app/model/app_model.h"
#include "app/shell/start_flags.h"
#include "app/shell/system_login_item.h"
#include "app/shell/tray_icon.h"

#include <QApplication>

#include <chrono>
#include <utility>

namespace {

constexpr std::chrono::seconds kKeyringFlush{3};

} // namespace

AppDelegate::AppDelegate(QStringList arguments, QString startToken, QObject* parent)
    : QObject(parent), m_arguments(std::move(arguments)), m_startToken(std::move(startToken)) {}

AppDelegate::~AppDelegate() {
    // Members are destroyed after this body, so the shared pointer is cleared while the model
    // still exists and is not left dangling during its teardown.
    AppModel::setInstance(nullptr);
    // Saves handed to the keyring just before quitting (an added meeting, new credentials) are
    // finished, within a bound: a stuck keyring must not keep the program from ending.
    SecretCache::flush(kKeyringFlush);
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
    m_updates.start(&appModel, m_arguments);
    m_tray = std::make_unique<TrayIcon>(appModel, [] { return SystemClock().now(); });
    connect(m_tray.get(), &TrayIcon::commandChosen, this, &AppDelegate::perform);
    connect(m_tray.get(), &TrayIcon::clicked, this, [this] { openWindow(); });
    m_tray->show();

    // Connected before the window may open below, so the first contentShown is not missed. The
    // connection ends after one signal, so showing the window again brings no second preview. In a
    // background start the preview waits until the window is first shown.
    if (m_arguments.contains(StartFlags::previewOverlay)) {
        connect(&m_window, &DashboardWindow::contentShown, &appModel, &AppModel::previewAlert,
                Qt::SingleShotConnection);
    }
    // The exchange leaves m_startToken empty, so the launcher's token is used for this opening
    // only; later openings bring their own token or none.
    if (!m_arguments.contains(StartFlags::background))
        openWindow(std::exchange(m_startToken, {}));
}

void AppDelegate::openWindow(const QString& token) {
    m_window.open(token);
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
        m_updates.checkForUpdatesFromTray();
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
    // Reads m_model directly, as model() would build a whole model just to shut it down.
    if (!m_model)
        return;
    m_model->overlay().close();
    m_model->save();
}
