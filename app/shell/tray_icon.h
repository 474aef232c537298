#pragma once

#include "app/shell/menu_content.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

class AppModel;

// The brand bell in the system tray with MenuContent as its menu, kept current with the model. On
// Linux the icon is a StatusNotifierItem and the menu is exported over DBusMenu, so desktops draw
// both themselves.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    TrayIcon(AppModel& model, std::function<double()> now, QObject* parent = nullptr);

    void show();
    [[nodiscard]] const QList<MenuContent::Entry>& entries() const { return m_entries; }

Q_SIGNALS:
    void commandChosen(MenuContent::Command command);
    // The icon itself was clicked: the common tray habit is to open the window.
    void clicked();

private:
    void update();
    void rebuildMenu();
    // The next-meeting line changes when that meeting starts, with no change in the model.
    void scheduleNextUpdate();

    AppModel& m_model;
    std::function<double()> m_now;
    QMenu m_menu;
    QSystemTrayIcon m_icon;
    QTimer m_nextMeetingStarts;
    QList<MenuContent::Entry> m_entries;
    // Qt exports the menu over DBusMenu when a StatusNotifierItem host was there as the icon was
    // made, and draws it itself otherwise; the texts follow.
    bool m_overDBusMenu = false;
    bool m_showsPaused = false;
};
