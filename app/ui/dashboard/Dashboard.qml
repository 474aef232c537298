import Hourward.Dashboard
import Hourward.Model
import Hourward.Settings
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// The main window's content: the header with the app's actions, the sidebar of sections, and the
// section's view. The add-meeting sheet is presented over all of it while `addingMeeting` is true.
Rectangle {
    id: dashboard

    enum Section { Agenda, Calendars, Settings }

    property int section: Dashboard.Agenda
    property bool addingMeeting: false
    // The update manager for the settings screen's Updates card; null in a build without one.
    property var updates: null
    // False while the window is closed or minimized: the views then keep nothing up to date.
    property bool shown: true
    // True when no tray host is on the session bus (GNOME without the AppIndicator extension): the
    // window is then the only way in, and the user learns what brings the tray icon back.
    property bool trayMissing: false
    // The line that says what brings the tray on this desktop.
    property string trayAdvice: "No system tray on this desktop. On GNOME, install the “AppIndicator and KStatusNotifierItem Support” extension (gnome-shell-extension-appindicator)."
    // Announced once the content exists, so the window can show itself with something in it.
    signal contentShown()

    color: Palette.canvas
    Component.onCompleted: contentShown()

    Shortcut {
        sequence: "Ctrl+R"
        enabled: !AppModel.isRefreshing && !dashboard.addingMeeting
        onActivated: AppModel.requestRefresh()
    }
    Shortcut {
        objectName: "addMeetingShortcut"
        sequence: "Ctrl+N"
        enabled: !dashboard.addingMeeting
        onActivated: dashboard.addingMeeting = true
    }
    Shortcut {
        sequence: "Ctrl+,"
        enabled: !dashboard.addingMeeting
        onActivated: dashboard.section = Dashboard.Settings
    }
    Shortcut {
        sequence: StandardKey.Quit
        onActivated: DesktopActions.quit()
    }
    Shortcut {
        // Where the desktop binds no key to quitting.
        sequence: "Ctrl+Q"
        onActivated: DesktopActions.quit()
    }

    ColumnLayout {
        id: content

        anchors.fill: parent
        spacing: 0
        // Behind the sheet nothing takes focus or clicks: the keyboard stays in the sheet.
        enabled: !dashboard.addingMeeting

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 12

            BrandMark {
                size: 30
            }
            Text {
                text: "Hourward"
                color: Palette.ink
                font.family: Typeface.sans
                font.pixelSize: Typeface.title3Size
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item {
                Layout.fillWidth: true
            }
            DashboardButton {
                objectName: "previewAlert"
                systemImage: "eye"
                text: "Preview alert"
                onClicked: AppModel.previewAlert()
            }
            DashboardButton {
                objectName: "refresh"
                systemImage: "arrow.clockwise"
                text: RefreshActivity.shown ? "Checking…" : "Refresh"
                enabled: !RefreshActivity.shown
                Accessible.description: "Ctrl+R"
                onClicked: AppModel.requestRefresh()
            }
            DashboardButton {
                objectName: "addMeeting"
                kind: DashboardButton.Prominent
                systemImage: "plus"
                text: "Add meeting"
                onClicked: dashboard.addingMeeting = true
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Palette.hairline
        }
        RowLayout {
            objectName: "trayMissing"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            visible: dashboard.trayMissing
            spacing: 8

            SymbolImage {
                name: "exclamationmark.triangle.fill"
                color: Palette.caution
                size: 13
                Accessible.ignored: true
            }
            Footnote {
                objectName: "trayMissingText"
                Layout.fillWidth: true
                text: dashboard.trayAdvice
            }
            // Without a tray menu, quitting is the window's to offer.
            DashboardButton {
                objectName: "quit"
                small: true
                text: "Quit Hourward"
                Accessible.description: "Ctrl+Q"
                onClicked: DesktopActions.quit()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            visible: dashboard.trayMissing
            color: Palette.hairline
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            SidebarView {
                Layout.preferredWidth: 210
                Layout.fillHeight: true
                selection: dashboard.section
                onSelected: section => dashboard.section = section
            }
            Rectangle {
                Layout.fillHeight: true
                implicitWidth: 1
                color: Palette.hairline
            }
            // Each section gets a fresh view: the two agenda modes keep separate searches that
            // start empty whenever their section is shown.
            Loader {
                id: detail

                objectName: "detail"
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: dashboard.section === Dashboard.Settings ? settingsView
                                 : dashboard.section === Dashboard.Calendars ? calendarEvents
                                 : alertSchedule
            }
        }
    }

    Component {
        id: alertSchedule

        AgendaView {
            objectName: "alertSchedule"
            browse: false
            shown: dashboard.shown
            onOpenCalendarEvents: dashboard.section = Dashboard.Calendars
            onOpenSettings: dashboard.section = Dashboard.Settings
        }
    }
    Component {
        id: calendarEvents

        AgendaView {
            objectName: "calendarEvents"
            browse: true
            shown: dashboard.shown
            onOpenSettings: dashboard.section = Dashboard.Settings
        }
    }
    Component {
        id: settingsView

        SettingsView {
            objectName: "settings"
            updates: dashboard.updates
        }
    }

    // The sheet over a dimmed window; clicks outside it do nothing.
    Rectangle {
        anchors.fill: parent
        visible: dashboard.addingMeeting
        color: Qt.rgba(0, 0, 0, Palette.dark ? 0.5 : 0.28)

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
        }
    }
    Loader {
        id: sheetLoader

        objectName: "sheetLoader"
        anchors.centerIn: parent
        active: dashboard.addingMeeting
        width: 480
        height: Math.min(item ? item.implicitHeight : 0, dashboard.height - 32)
        focus: active

        sourceComponent: AddMeetingSheet {
            focus: true
            shown: dashboard.shown
            onDismiss: dashboard.addingMeeting = false
        }
    }
}
