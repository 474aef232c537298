import Hourward.Model
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// How alerts reach the user right now: the screen alert (on or paused) and the phone schedule,
// with the pause switch.
Rectangle {
    id: panel

    readonly property bool paused: AppModel.pausedUntil !== undefined
    // The server setting has no signal of its own; a change of it changes the cloud status line.
    readonly property bool serverConfigured: {
        AppModel.cloudStatus;
        return AppModel.serverConfigured;
    }

    implicitWidth: column.implicitWidth + 24
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Palette.surface
    Accessible.role: Accessible.Grouping
    Accessible.name: "Alert delivery"

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Eyebrow {
            text: "Alert delivery"
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                SymbolImage {
                    Layout.alignment: Qt.AlignTop
                    name: "macwindow"
                    color: Palette.ink
                    size: 13
                    Accessible.ignored: true
                }
                Text {
                    objectName: "screenState"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: panel.paused ? "Screen alerts paused" : "Screen alerts on"
                    color: Palette.ink
                    font.family: Typeface.sans
                    font.pixelSize: Typeface.captionSize
                    font.weight: Font.DemiBold
                }
            }
            Footnote {
                objectName: "screenLead"
                Layout.fillWidth: true
                text: AlertChoiceText.fullScreenLine(AppModel.alertLeadSeconds)
            }
            Footnote {
                objectName: "pauseEnd"
                Layout.fillWidth: true
                visible: panel.paused
                // Read again when the pause changes; the time words are relative to when it was set.
                text: panel.paused ? AlertChoiceText.pausedLine(AppModel.pausedUntil, AppModel.currentTime()) : ""
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            RowLayout {
                id: phone

                readonly property color tint: AppModel.scheduleSynced ? Palette.good
                                              : AppModel.phoneAlertsOn ? Palette.caution
                                              : Palette.inkSecondary

                Layout.fillWidth: true
                spacing: 6

                SymbolImage {
                    Layout.alignment: Qt.AlignTop
                    name: "iphone"
                    color: phone.tint
                    size: 13
                    Accessible.ignored: true
                }
                Text {
                    objectName: "phoneState"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: AppModel.scheduleSynced ? "Phone schedule synced"
                          : panel.serverConfigured ? "Phone sync needs attention"
                          : AppModel.phoneAlertsOn ? "Phone backup on this computer"
                          : "Phone alerts off: add your Pushover keys"
                    color: phone.tint
                    font.family: Typeface.sans
                    font.pixelSize: Typeface.captionSize
                    font.weight: Font.DemiBold
                }
            }
            Footnote {
                objectName: "phoneTimes"
                Layout.fillWidth: true
                visible: AppModel.phoneAlertsOn
                text: "Phone · 10 and 2 minutes before"
            }
            Text {
                objectName: "keyringState"
                Layout.fillWidth: true
                visible: text !== ""
                wrapMode: Text.Wrap
                text: AppModel.keyringStatus
                color: Palette.caution
                font.family: Typeface.sans
                font.pixelSize: Typeface.captionSize
                font.weight: Font.DemiBold
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8

            DashboardButton {
                objectName: "pauseButton"
                small: true
                text: panel.paused ? "Resume screen alerts" : "Pause screen alerts"
                onClicked: panel.paused ? AppModel.resumeAlerts() : AppModel.pauseAlerts()
            }
            ChoicePicker {
                objectName: "pauseChoice"
                visible: !panel.paused
                Layout.maximumWidth: column.width
                choices: AlertChoiceText.pauseChoices()
                value: ""
                displayText: "Pause longer…"
                Accessible.name: "Pause screen alerts for longer"
                onChosen: key => AppModel.pauseAlertsFor(key)
            }
        }
    }
}
