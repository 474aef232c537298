import Hourward.Dashboard
import Hourward.Model
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// One meeting of the agenda: when and how long, what and where, when it will alert, and what the
// user can do about it. A delegate of a meeting list; `model.id` is the meeting's identity.
Item {
    id: row

    required property var model
    required property string title
    required property real start
    required property real end
    required property string calendar
    required property string joinURL
    required property string source
    required property bool scheduled
    required property bool acknowledged
    property real now
    // A hairline under the row, inset on both sides; every row but a day's last has one.
    property bool divider: false

    readonly property string meetingId: model.id

    implicitHeight: column.implicitHeight + 32 + (divider ? 1 : 0)
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    ColumnLayout {
        id: column

        x: 16
        y: 16
        width: row.width - 32
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 80
                Layout.maximumWidth: 80
                spacing: 4

                TabularText {
                    objectName: "time"
                    text: AgendaText.timeOfDay(row.start)
                    color: Palette.ink
                    font.family: Typeface.sans
                    font.pixelSize: Typeface.calloutSize
                    font.weight: Font.DemiBold
                }
                Text {
                    text: MeetingFormat.duration(row.start, row.end)
                    color: Palette.inkSecondary
                    font.family: Typeface.sans
                    font.pixelSize: Typeface.captionSize
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 5

                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: row.title
                    color: Palette.ink
                    font.family: Typeface.sans
                    font.pixelSize: Typeface.bodySize
                    font.weight: Font.Medium
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: row.calendar
                    color: Palette.inkSecondary
                    font.family: Typeface.sans
                    font.pixelSize: Typeface.captionSize
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "alertTimes"
                    Layout.fillWidth: true
                    visible: row.scheduled
                    text: {
                        AppModel.phoneQuietFrom;
                        AppModel.phoneQuietUntil;
                        return AgendaText.alertTimes(row.start, AppModel.phoneAlertsOn, row.now, AppModel.alertLeadSeconds, AppModel.phoneQuietAt(row.start));
                    }
                    color: Palette.good
                    font.family: Typeface.sans
                    font.pixelSize: Typeface.captionSize
                    wrapMode: Text.Wrap
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            StatusPill {
                visible: row.acknowledged
                text: "Acknowledged"
                systemImage: "checkmark.circle"
                tone: Tone.Neutral
            }
            DashboardButton {
                objectName: "scheduleButton"
                visible: !row.acknowledged
                small: true
                tint: row.scheduled ? Palette.good : Palette.accent
                systemImage: row.scheduled ? "bell.badge.fill" : "plus.circle"
                text: row.scheduled ? "Scheduled · Remove alert" : "Add to alert schedule"
                accessibleName: (row.scheduled ? "Remove alert for " : "Schedule alert for ") + row.title
                // Decided at the press: the row may lag a change the model already made.
                onClicked: AppModel.requestSetScheduled(row.meetingId, !AppModel.isScheduled(row.meetingId))
            }
            Item {
                Layout.fillWidth: true
            }
            DashboardButton {
                objectName: "delete"
                visible: row.source === "manual"
                kind: DashboardButton.Destructive
                small: true
                text: "Delete"
                accessibleName: "Delete " + row.title
                onClicked: AppModel.requestDeleteManualMeeting(row.meetingId)
            }
            MeetingActions {
                meetingId: row.meetingId
                meetingTitle: row.title
                joinURL: row.joinURL
                start: row.start
                scheduled: row.scheduled
                now: row.now
            }
        }
    }
    Rectangle {
        visible: row.divider
        x: 16
        width: row.width - 32
        height: 1
        anchors.bottom: parent.bottom
        color: Palette.hairline
    }
}
