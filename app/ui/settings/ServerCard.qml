import Hourward.Model
import Hourward.Settings
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// The user's own alert server: its state, address and token, sharing the schedule, connecting.
SettingsGroup {
    id: card

    required property SettingsController controller

    title: "Alerts while this computer sleeps"
    systemImage: "server.rack"
    summary: "Without a server, this computer sends phone alerts itself, so they stop while it sleeps. Connect your own Hourward server to keep your phone covered."

    RowLayout {
        objectName: "serverStatus"
        Layout.fillWidth: true
        spacing: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: AppModel.cloudStatus

        Rectangle {
            objectName: "statusDot"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 5
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: Palette.tones[card.controller.serverTone]
            Accessible.ignored: true
        }
        Text {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            text: AppModel.cloudStatus
            color: Palette.ink
            font.family: Typeface.sans
            font.pixelSize: Typeface.calloutSize
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }
    DisclosureSection {
        objectName: "serverSection"
        Layout.fillWidth: true
        title: "Server connection settings"

        LabeledField {
            Layout.fillWidth: true
            title: "Server address"

            SettingsTextField {
                objectName: "serverURLField"
                width: Math.min(parent.width, 420)
                placeholderText: "HTTPS server address"
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                text: card.controller.serverURL
                onTextEdited: card.controller.serverURL = text
            }
        }
        LabeledField {
            Layout.fillWidth: true
            title: "Server access token"

            SettingsTextField {
                objectName: "serverTokenField"
                width: Math.min(parent.width, 420)
                secure: true
                placeholderText: card.controller.unreadableCredentials.includes("server-token")
                                 ? "Could not be read from your keyring"
                                 : "Server access token"
                text: card.controller.serverToken
                onTextEdited: card.controller.serverToken = text
            }
        }
    }
    SwitchRow {
        objectName: "sharingSwitch"
        Layout.fillWidth: true
        title: "Sync my alert schedule to my phone server"
        detail: "Sends only the meetings selected for alerts each time it checks. Turning this off removes the shared schedule from your server."
        isOn: card.controller.uploadSnapshot
        onToggled: on => card.controller.uploadSnapshot = on
    }
    Footnote {
        Layout.fillWidth: true
        text: "Your server keeps alerting your phone about meetings this computer has already shared, even while it sleeps. New or changed meetings reach it after Fantastical syncs them and this computer shares them again. Calendar accounts connected to the server directly also catch changes made while this computer sleeps."
    }
    SettingsButton {
        objectName: "connectButton"
        prominent: true
        text: "Save and connect"
        systemImage: "link"
        onClicked: card.controller.saveAndConnect()
    }
}
