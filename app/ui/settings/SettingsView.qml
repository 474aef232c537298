import Hourward.Model
import Hourward.Settings
import Hourward.Ui
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// The settings screen: a header, the latest notice, and five cards, scrolling in one column.
Flickable {
    id: view

    // The update manager; while there is none the Updates card shows the no-updater state.
    property var updates: null
    // Made afresh with each screen, so the secrets and the exclusions are read as it opens.
    property SettingsController controller: SettingsController {
        model: AppModel
    }
    readonly property QtObject updater: updates ? updates : noUpdater

    property QtObject noUpdater: QtObject {
        property bool canCheckForUpdates: false
        property bool automaticallyChecks: true
        property bool automaticallyDownloads: true
        readonly property string versionDescription: "Version Development (0)"
        readonly property string whyNoCheck: "This build was not installed from a package: it is updated by building it again."
        function checkForUpdates() {
        }
    }

    contentWidth: width
    contentHeight: page.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    T.ScrollBar.vertical: T.ScrollBar {
        id: scrollBar

        padding: 2
        minimumSize: 0.1
        policy: view.contentHeight > view.height ? T.ScrollBar.AsNeeded : T.ScrollBar.AlwaysOff
        contentItem: Rectangle {
            implicitWidth: 6
            radius: 3
            color: Palette.inkSecondary
            opacity: scrollBar.active ? 0.5 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
    }

    ColumnLayout {
        id: page

        x: Math.max(24, (view.width - width) / 2)
        y: 24
        width: Math.min(760, view.width - 48)
        spacing: 20

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Eyebrow {
                text: "Preferences"
                tint: Palette.accent
            }
            Text {
                Layout.fillWidth: true
                text: "Settings"
                color: Palette.ink
                font: Typeface.display
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                text: "Choose what can interrupt you, how alerts appear, and how your phone stays covered."
                color: Palette.inkSecondary
                font.family: Typeface.sans
                font.pixelSize: Typeface.calloutSize
                wrapMode: Text.Wrap
            }
        }
        NoticeBanner {
            objectName: "notice"
            Layout.fillWidth: true
            visible: AppModel.notice.length > 0
            text: AppModel.notice
            onDismiss: AppModel.notice = ""
        }
        ScreenAlertsCard {
            Layout.fillWidth: true
            controller: view.controller
        }
        CalendarsCard {
            Layout.fillWidth: true
            controller: view.controller
        }
        PhoneAlertsCard {
            Layout.fillWidth: true
            controller: view.controller
        }
        ServerCard {
            Layout.fillWidth: true
            controller: view.controller
        }
        UpdatesCard {
            Layout.fillWidth: true
            updater: view.updater
        }
    }
}
