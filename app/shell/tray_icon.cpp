/*
 * Shows the application's state as a tray icon with a tooltip and a menu. Model signals, the
 * opening of the menu and a timer set for the next meeting's start all lead to one update, which
 * reads the model afresh, changes the icon and menu only where they differ from what is shown, and
 * sets the timer again. Menu choices and icon clicks leave as signals.
 */
#include "app/shell/tray_icon.h"

#include "app/model/app_model.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

QIcon brandBell() {
    // The installed icon wins, so a desktop theme may restyle it; the built-in one always exists.
    return QIcon::fromTheme(QStringLiteral("dev.hourward.Hourward"),
                            QIcon(QStringLiteral(":/qt-project.org/imports/Hourward/Shell/icons/"
                                                 "dev.hourward.Hourward.svg")));
}

// Grey with a pause badge: a glance at the tray tells that screen alerts are held.
QIcon pausedBell() {
    return QIcon(QStringLiteral(":/qt-project.org/imports/Hourward/Shell/icons/"
                                "dev.hourward.Hourward-paused.svg"));
}

bool statusNotifierWatcherRunning() {
    // Without a session bus the interface is null, and a failed reply has the value false, so both
    // count as no host.
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

} // namespace

TrayIcon::TrayIcon(AppModel& model, std::function<double()> now, QObject* parent)
    : QObject(parent), m_model(model), m_now(std::move(now)) {
    // Asked once, before the first update builds the menu, because the answer decides how the
    // texts are written.
    m_overDBusMenu = statusNotifierWatcherRunning();
    m_icon.setIcon(brandBell());
    m_icon.setContextMenu(&m_menu);
    m_nextMeetingStarts.setSingleShot(true);
    connect(&m_nextMeetingStarts, &QTimer::timeout, this, &TrayIcon::update);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons, such as the request for the context menu, must not count as a
                // click.
                if (reason == QSystemTrayIcon::Trigger)
                    Q_EMIT clicked();
            });
    // A menu left open across a meeting's start shows the right next meeting when opened again.
    connect(&m_menu, &QMenu::aboutToShow, this, &TrayIcon::update);
    for (auto change : {&AppModel::statusChanged, &AppModel::keyringWaitsChanged,
                        &AppModel::scheduledMeetingsChanged, &AppModel::pausedUntilChanged})
        connect(&m_model, change, this, &TrayIcon::update);
    update();
}

void TrayIcon::show() {
    m_icon.show();
}

void TrayIcon::update() {
    const QString keyring = m_model.keyringStatus();
    m_icon.setToolTip(keyring.isEmpty() ? m_model.status() : m_model.status() + u'\n' + keyring);
    const bool paused = m_model.pausedUntil().has_value();
    if (paused != m_showsPaused) {
        m_showsPaused = paused;
        m_icon.setIcon(paused ? pausedBell() : brandBell());
    }
    QList<MenuContent::Entry> entries = MenuContent::entries(
        MenuContent::statusLine(m_model.status(), keyring), m_model.scheduledMeetings(), paused,
        m_now(), QLocale(), QTimeZone::systemTimeZone(), m_model.pausedUntil());
    // An unchanged list keeps the existing actions, so opening the menu does not normally rebuild
    // it.
    if (entries != m_entries) {
        m_entries = std::move(entries);
        rebuildMenu();
    }
    scheduleNextUpdate();
}

void TrayIcon::rebuildMenu() {
    m_menu.clear();
    QHash<QString, QMenu*> submenus;
    for (MenuContent::Entry entry : std::as_const(m_entries)) {
        QMenu* into = &m_menu;
        if (!entry.submenu.isEmpty()) {
            // A reference into the hash: the first entry naming a submenu creates it at that
            // place, and later entries with the same name join it. The key is the name before any
            // DBusMenu conversion.
            QMenu*& submenu = submenus[entry.submenu];
            if (!submenu)
                submenu = m_menu.addMenu(m_overDBusMenu ? MenuContent::forDBusMenu(entry.submenu)
                                                        : entry.submenu);
            into = submenu;
        }
        if (m_overDBusMenu)
            entry.text = MenuContent::forDBusMenu(entry.text);
        switch (entry.kind) {
        case MenuContent::Entry::Kind::separator:
            into->addSeparator();
            break;
        case MenuContent::Entry::Kind::label:
            into->addAction(entry.text)->setEnabled(false);
            break;
        case MenuContent::Entry::Kind::command:
            // The command is copied into the handler, since the entry is gone after this pass of
            // the loop.
            connect(into->addAction(entry.text), &QAction::triggered, this,
                    [this, command = entry.command] { Q_EMIT commandChosen(command); });
            break;
        }
    }
}

void TrayIcon::scheduleNextUpdate() {
    const std::optional<Meeting> next =
        MenuContent::nextMeeting(m_model.scheduledMeetings(), m_now());
    if (!next) {
        m_nextMeetingStarts.stop();
        return;
    }
    // Just past the start, when the meeting stops being the next one.
    const double wait = std::ceil((next->start - m_now()) * 1000) + 1;
    // A meeting 90.5 seconds away gives 90501 ms. One three days away is cut to a day, which keeps
    // the value within an int; the update then simply sets the timer again.
    m_nextMeetingStarts.start(static_cast<int>(std::clamp(wait, 1.0, 86'400'000.0)));
}
