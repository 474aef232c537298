import Hourward.Model
import Hourward.Settings
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// The full-screen alert: its sound, a preview, start at login, and a short pause.
SettingsGroup {
    id: card

    required property SettingsController controller

    title: "Screen alerts"
    systemImage: "macwindow.on.rectangle"
    summary: "One minute before every meeting in your alert schedule, Hourward fills every display until you respond. Snoozing brings it back after 30 seconds."

    SwitchRow {
        objectName: "soundSwitch"
        Layout.fillWidth: true
        title: "Play a sound until I respond"
        detail: card.controller.soundCanPlay ? ""
                : "No sound device can play on this computer: alerts will be silent until one is connected."
        isOn: card.controller.soundEnabled
        onToggled: on => card.controller.soundEnabled = on
    }
    SwitchRow {
        objectName: "loginSwitch"
        Layout.fillWidth: true
        title: "Start automatically at login"
        detail: "In the background: the window stays closed until you open it."
        isOn: AppModel.startsAtLogin
        onToggled: on => AppModel.startsAtLogin = on
    }
    AdaptiveStack {
        Layout.fillWidth: true
        spacing: 10

        SettingsButton {
            text: "Preview the alert"
            systemImage: "eye"
            onClicked: AppModel.previewAlert()
        }
        SettingsButton {
            id: pause

            objectName: "pauseButton"
            visible: AppModel.pausedUntil == null
            text: "Pause for 5 minutes"
            accessibleLabel: "Pause screen alerts for 5 minutes"
            onClicked: AppModel.pauseAlerts()
        }
        SettingsButton {
            objectName: "resumeButton"
            visible: !pause.visible
            text: "Resume screen alerts"
            onClicked: AppModel.resumeAlerts()
        }
    }
    Footnote {
        Layout.fillWidth: true
        text: "Starting at login keeps protection running after a restart."
    }
}
