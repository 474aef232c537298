import Hourward.Model
import Hourward.Settings
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// Calendars by address: the feeds with their state, and the form that adds one. The address field
// shows bullets, like a password: a private address is one.
ColumnLayout {
    id: section

    property FeedsController controller: FeedsController {
        model: AppModel
    }

    visible: controller.available
    spacing: 8

    Eyebrow {
        Layout.topMargin: 6
        text: "Calendars by address"
    }
    Repeater {
        model: section.controller.feeds

        ColumnLayout {
            id: row

            required property var modelData
            property bool renaming: false

            objectName: "feed:" + modelData.name
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Text {
                    Layout.fillWidth: true
                    visible: !row.renaming
                    text: row.modelData.shown
                    color: Palette.ink
                    font.family: Typeface.sans
                    font.pixelSize: Typeface.bodySize
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                SettingsTextField {
                    id: newName

                    objectName: "feedRenameField"
                    Layout.fillWidth: true
                    visible: row.renaming
                    placeholderText: "Name"
                    text: row.modelData.name
                    onAccepted: {
                        section.controller.rename(row.modelData.name, text)
                        row.renaming = false
                    }
                }
                SettingsButton {
                    text: row.renaming ? "Done" : "Rename"
                    accessibleLabel: text + " " + row.modelData.name
                    onClicked: {
                        if (row.renaming)
                            section.controller.rename(row.modelData.name, newName.text)
                        row.renaming = !row.renaming
                    }
                }
                SettingsButton {
                    text: "Refresh"
                    accessibleLabel: "Refresh " + row.modelData.name
                    onClicked: section.controller.refresh(row.modelData.name)
                }
                SettingsButton {
                    objectName: "feedRemove"
                    text: "Remove"
                    accessibleLabel: "Remove " + row.modelData.name
                    onClicked: section.controller.remove(row.modelData.name)
                }
            }
            Text {
                objectName: "feedStatus"
                Layout.fillWidth: true
                text: row.modelData.status
                color: row.modelData.failed ? Palette.caution : Palette.inkSecondary
                font.family: Typeface.sans
                font.pixelSize: Typeface.captionSize
                wrapMode: Text.Wrap
            }
        }
    }
    LabeledField {
        Layout.fillWidth: true
        title: "Add calendar by address"

        RowLayout {
            width: parent.width
            spacing: 8

            SettingsTextField {
                id: feedName

                objectName: "feedNameField"
                Layout.preferredWidth: 140
                placeholderText: "Name"
            }
            SettingsTextField {
                id: feedAddress

                objectName: "feedAddressField"
                Layout.fillWidth: true
                secure: true
                placeholderText: "https:// or webcal:// address"
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                onAccepted: addButton.clicked()
            }
            SettingsButton {
                id: addButton

                objectName: "feedAddButton"
                prominent: true
                enabled: !section.controller.checking && feedName.text.length > 0
                         && feedAddress.text.length > 0
                text: section.controller.checking ? "Checking…" : "Add"
                onClicked: section.controller.add(feedName.text, feedAddress.text)
            }
        }
    }
    Connections {
        target: section.controller

        function onAdded() {
            feedName.text = ""
            feedAddress.text = ""
        }
    }
    Footnote {
        objectName: "feedProblem"
        Layout.fillWidth: true
        visible: section.controller.problem.length > 0
        text: section.controller.problem
        color: Palette.caution
    }
    Footnote {
        Layout.fillWidth: true
        text: "Paste the private iCalendar address of a calendar: “Secret address in iCal format” in Google Calendar, a published calendar’s ICS link in Outlook, the subscription link in Nextcloud, Fastmail or iCloud. Hourward reads it every five minutes and never changes it."
    }
}
