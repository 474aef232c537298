import Hourward.Model
import Hourward.Settings
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// The full-screen alert: when it comes, its sound, a heads-up before it, a preview, start at
// login, and pauses.
SettingsGroup {
    id: card

    required property SettingsController controller

    title: "Screen alerts"
    systemImage: "macwindow.on.rectangle"
    summary: AlertChoiceText.screenAlertsSummary(AppModel.alertLeadSeconds)

    ChoicePicker {
        objectName: "leadChoice"
        label: "Show the alert"
        choices: AlertChoiceText.leadChoices()
        value: AppModel.alertLeadSeconds
        onChosen: seconds => AppModel.alertLeadSeconds = seconds
    }
    SwitchRow {
        objectName: "soundSwitch"
        Layout.fillWidth: true
        title: "Play a sound until I respond"
        detail: card.controller.soundCanPlay ? ""
                : "No sound device can play on this computer: alerts will be silent until one is connected."
        isOn: card.controller.soundEnabled
        onToggled: on => card.controller.soundEnabled = on
    }
    AdaptiveStack {
        Layout.fillWidth: true
        spacing: 10
        visible: card.controller.soundEnabled

        ChoicePicker {
            objectName: "soundChoice"
            label: "Sound"
            choices: AlertChoiceText.soundChoices()
            value: AppModel.alertSound
            onChosen: name => {
                AppModel.alertSound = name;
                AppModel.playSoundSample(name);
            }
        }
        SettingsButton {
            objectName: "playSound"
            text: "Play"
            systemImage: "speaker.wave.2"
            accessibleLabel: "Play the alert sound"
            onClicked: AppModel.playSoundSample(AppModel.alertSound)
        }
    }
    SwitchRow {
        objectName: "loginSwitch"
        Layout.fillWidth: true
        title: "Start automatically at login"
        detail: "In the background: the window stays closed until you open it."
        isOn: AppModel.startsAtLogin
        onToggled: on => AppModel.startsAtLogin = on
    }
    SwitchRow {
        objectName: "headsUpSwitch"
        Layout.fillWidth: true
        title: "Also notify me before the alert"
        detail: "A desktop notification with the meeting and its link, before the screen is covered."
        isOn: AppModel.headsUpMinutes > 0
        onToggled: on => AppModel.headsUpMinutes = on ? 5 : 0
    }
    ChoicePicker {
        objectName: "headsUpChoice"
        visible: AppModel.headsUpMinutes > 0
        label: "Notify me"
        choices: AlertChoiceText.headsUpChoices()
        value: AppModel.headsUpMinutes
        onChosen: minutes => AppModel.headsUpMinutes = minutes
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
        ChoicePicker {
            objectName: "pauseChoice"
            visible: pause.visible
            label: "Pause longer"
            choices: AlertChoiceText.pauseChoices()
            value: ""
            Accessible.name: "Pause screen alerts for longer"
            onChosen: key => AppModel.pauseAlertsFor(key)
        }
        SettingsButton {
            objectName: "resumeButton"
            visible: !pause.visible
            text: "Resume screen alerts"
            onClicked: AppModel.resumeAlerts()
        }
    }
    Footnote {
        objectName: "pauseEnd"
        Layout.fillWidth: true
        visible: !pause.visible
        text: visible ? AlertChoiceText.pausedLine(AppModel.pausedUntil, AppModel.currentTime()) : ""
    }
    Footnote {
        Layout.fillWidth: true
        text: "Starting at login keeps protection running after a restart."
    }
}
