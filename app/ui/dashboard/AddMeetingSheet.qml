import Hourward.Dashboard
import Hourward.Model
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// Puts a meeting on the alert schedule that no calendar holds: a name, a start within the next
// two weeks, a length and an optional link. Escape cancels without touching the model; Return
// saves when the input is valid. The checks live in NewMeetingForm.
FocusScope {
    id: sheet

    signal dismiss()

    // False while its window is closed or minimized: the clock then has nobody to follow it for.
    property bool shown: true
    readonly property alias form: form

    function submit() {
        if (form.valid && !form.saving)
            form.save(AppModel);
    }

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 56
    Accessible.role: Accessible.Dialog
    Accessible.name: "Add a meeting"

    Keys.onEscapePressed: event => {
        event.accepted = true;
        sheet.dismiss();
    }
    Keys.onReturnPressed: sheet.submit()
    Keys.onEnterPressed: sheet.submit()

    NewMeetingForm {
        id: form

        onSaved: sheet.dismiss()
        Component.onCompleted: {
            now = AppModel.currentTime();
            // An hour ahead on a whole minute: a start with stray seconds would show in no picker.
            start = Math.ceil((now + 3600) / 60) * 60;
        }
    }
    // The start must still lie ahead: the check follows the clock while the sheet is in sight,
    // and catches up at once when it comes back.
    Timer {
        objectName: "clock"
        interval: 1000
        repeat: true
        running: sheet.shown && sheet.visible
        triggeredOnStart: true
        onTriggered: form.now = AppModel.currentTime()
    }

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Palette.canvas
        border.width: 1
        border.color: Palette.hairline
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 1
        contentHeight: column.implicitHeight + 56
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column

            x: 27
            y: 27
            width: 480 - 56
            spacing: 20

            Text {
                Layout.fillWidth: true
                text: "Add a meeting"
                color: Palette.ink
                font: Typeface.display
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                text: "Schedule an alert even if the meeting isn’t in your calendar. This won’t create or change a calendar event."
                color: Palette.inkSecondary
                font.family: Typeface.sans
                font.pixelSize: Typeface.calloutSize
                wrapMode: Text.Wrap
            }
            LabeledField {
                Layout.fillWidth: true
                title: "Meeting name"

                DashboardField {
                    id: titleField

                    objectName: "titleField"
                    width: parent.width
                    focus: true
                    accessibleName: "Meeting name"
                    placeholderText: "For example, coffee with the team"
                    onTextChanged: form.title = text
                }
            }
            LabeledField {
                Layout.fillWidth: true
                title: "Starts"

                DateTimePicker {
                    objectName: "startPicker"
                    width: parent.width
                    value: form.start
                    minimum: form.now
                    maximum: form.now + 1209600
                    onPicked: seconds => form.start = seconds
                }
            }
            LabeledField {
                Layout.fillWidth: true
                title: "Duration"

                ChoicePicker {
                    objectName: "durationPicker"
                    label: ""
                    Accessible.name: "Duration"
                    choices: form.durations.map(minutes => ({ text: minutes + " minutes", value: minutes }))
                    value: form.duration
                    onChosen: minutes => form.duration = minutes
                }
            }
            LabeledField {
                Layout.fillWidth: true
                title: "Meeting link (optional)"

                DashboardField {
                    objectName: "linkField"
                    width: parent.width
                    accessibleName: "Meeting link (optional)"
                    placeholderText: "https://…"
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                    onTextChanged: form.link = text
                }
            }
            Text {
                objectName: "linkMessage"
                Layout.fillWidth: true
                visible: form.linkRejected
                text: "Use an HTTPS, Zoom or Teams link."
                color: Palette.caution
                font.family: Typeface.sans
                font.pixelSize: Typeface.captionSize
                wrapMode: Text.Wrap
            }
            Footnote {
                Layout.fillWidth: true
                text: "Screen alert " + AlertChoiceText.leadBefore(AppModel.alertLeadSeconds) + ". Phone reminders 10 and 2 minutes before when phone delivery is connected."
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                DashboardButton {
                    objectName: "cancel"
                    text: "Cancel"
                    Accessible.description: "Escape"
                    onClicked: sheet.dismiss()
                }
                Item {
                    Layout.fillWidth: true
                }
                DashboardButton {
                    objectName: "save"
                    kind: DashboardButton.Prominent
                    text: form.saving ? "Adding…" : "Add to alert schedule"
                    enabled: form.valid && !form.saving
                    Accessible.description: "Return"
                    onClicked: sheet.submit()
                }
            }
        }
    }
}
