import Hourward.Model
import Hourward.Settings
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// Pushover: the user key and application token, saving them, and a test message.
SettingsGroup {
    id: card

    required property SettingsController controller

    title: "Phone alerts"
    systemImage: "iphone.radiowaves.left.and.right"
    summary: "Hourward can also alert your phone through the Pushover app, so a meeting still reaches you when you are away from this computer."

    DisclosureSection {
        objectName: "credentialsSection"
        Layout.fillWidth: true
        title: "Phone connection credentials"

        LabeledField {
            Layout.fillWidth: true
            title: "Pushover user key"

            SettingsTextField {
                objectName: "userKeyField"
                width: Math.min(parent.width, 420)
                secure: true
                placeholderText: card.controller.unreadableCredentials.includes("pushover-user")
                                 ? "Could not be read from your keyring"
                                 : "Pushover user key"
                text: card.controller.userKey
                onTextEdited: card.controller.userKey = text
            }
        }
        LabeledField {
            Layout.fillWidth: true
            title: "Pushover application token"

            SettingsTextField {
                objectName: "appTokenField"
                width: Math.min(parent.width, 420)
                secure: true
                placeholderText: card.controller.unreadableCredentials.includes("pushover-token")
                                 ? "Could not be read from your keyring"
                                 : "Pushover application API token"
                text: card.controller.appToken
                onTextEdited: card.controller.appToken = text
            }
        }
        SettingsButton {
            objectName: "saveButton"
            text: "Save to keyring"
            onClicked: card.controller.saveCredentials()
        }
    }
    AdaptiveStack {
        Layout.fillWidth: true
        spacing: 10

        SettingsButton {
            objectName: "testButton"
            enabled: card.controller.canSendTest
            text: "Send test to my phone"
            systemImage: "paperplane"
            onClicked: card.controller.sendTest()
        }
        Footnote {
            objectName: "testResult"
            visible: text !== ""
            text: card.controller.canSendTest ? card.controller.testResult
                                              : "Enter your Pushover user key and application token to send a test."
        }
        LinkButton {
            text: "Create an application token"
            systemImage: "arrow.up.right.square"
            onClicked: card.controller.openRegistrationPage()
        }
    }
    SwitchRow {
        id: quiet

        objectName: "quietHoursSwitch"
        Layout.fillWidth: true
        title: "Don’t alert my phone between"
        detail: "The screen alert still comes; meetings in these hours only leave your phone alone."
        isOn: AppModel.phoneQuietFrom !== ""
        onToggled: on => on ? AppModel.setPhoneQuietHours("22:00", "07:00")
                            : AppModel.setPhoneQuietHours("", "")
    }
    RowLayout {
        Layout.fillWidth: true
        visible: quiet.isOn
        spacing: 8

        SettingsTextField {
            id: quietFrom

            objectName: "quietFromField"
            implicitWidth: 90
            accessibleName: "Quiet hours start"
            placeholderText: "22:00"
            text: AppModel.phoneQuietFrom
            inputMask: "99:99"
            onEditingFinished: AppModel.setPhoneQuietHours(text, quietUntil.text)
        }
        Text {
            text: "and"
            color: Palette.inkSecondary
            font.family: Typeface.sans
            font.pixelSize: Typeface.bodySize
        }
        SettingsTextField {
            id: quietUntil

            objectName: "quietUntilField"
            implicitWidth: 90
            accessibleName: "Quiet hours end"
            placeholderText: "07:00"
            text: AppModel.phoneQuietUntil
            inputMask: "99:99"
            onEditingFinished: AppModel.setPhoneQuietHours(quietFrom.text, text)
        }
    }
    Footnote {
        Layout.fillWidth: true
        text: "On your phone, enable Pushover Critical Alerts for high-priority messages. Emergency meeting alerts repeat every 30 seconds until acknowledged or expired."
    }
}
