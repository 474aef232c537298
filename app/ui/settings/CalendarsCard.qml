import Hourward.Model
import Hourward.Settings
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// Which calendars are read, the user's own addresses, Fantastical's folder and a manual refresh.
SettingsGroup {
    id: card

    required property SettingsController controller
    readonly property bool hasCalendars: AppModel.calendarCount > 0

    title: "Calendars"
    systemImage: "calendar"
    summary: "Choose calendars to browse. Only video meetings are scheduled automatically. Add other appointments individually from Calendar events. All-day and declined events are skipped."

    Footnote {
        Layout.fillWidth: true
        visible: !card.hasCalendars
        text: "No calendars found yet. Connect your calendars or open Fantastical, then refresh."
    }
    SettingsButton {
        objectName: "connectCalendars"
        visible: !card.hasCalendars && !AppModel.calendarAccess
        prominent: true
        text: "Connect calendars"
        onClicked: AppModel.requestConnectCalendar()
    }
    Text {
        objectName: "includedSummary"
        Layout.fillWidth: true
        visible: card.hasCalendars
        text: card.controller.includedSummary
        color: Palette.inkSecondary
        font.family: Typeface.sans
        font.pixelSize: Typeface.captionSize
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
    }
    Repeater {
        model: card.hasCalendars ? card.controller.accountGroups : []

        ColumnLayout {
            id: group

            required property var modelData

            Layout.fillWidth: true
            spacing: 6

            Eyebrow {
                text: group.modelData.account
            }
            Repeater {
                model: group.modelData.calendars

                CalendarToggle {
                    required property var modelData

                    objectName: "calendar:" + modelData.id
                    text: modelData.name
                    account: modelData.account
                    checked: modelData.included
                    onToggled: card.controller.setCalendarIncluded(modelData.id, checked)
                }
            }
        }
    }
    FeedsSection {
        Layout.fillWidth: true
    }
    LabeledField {
        Layout.fillWidth: true
        Layout.topMargin: 4
        title: "Your addresses"

        SettingsTextField {
            objectName: "userAddresses"
            width: parent.width
            placeholderText: "you@example.org, you@work.example.com"
            Accessible.name: "Your addresses"
            text: card.controller.userAddresses
            onEditingFinished: card.controller.userAddresses = text
        }
    }
    Footnote {
        Layout.fillWidth: true
        text: "Your own e-mail addresses, comma-separated, so that meetings you declined are skipped."
    }
    SettingsButton {
        text: "Connect Fantastical folder"
        onClicked: card.controller.connectFantasticalFolder()
    }
    Footnote {
        Layout.fillWidth: true
        text: "Hourward reads the meetings Fantastical has already synced to this computer. A meeting you add or change appears here after Fantastical syncs it."
    }
    SettingsButton {
        text: "Refresh calendars"
        systemImage: "arrow.clockwise"
        onClicked: card.controller.refreshCalendars()
    }
}
