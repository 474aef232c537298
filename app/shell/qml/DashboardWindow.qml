import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Hourward.Model
import Hourward.Ui

// The main window. Its content is the dashboard; until that is part of the build, the meetings
// that may alert, in schedule order.
Window {
    id: window

    title: "Hourward"
    width: 1100
    height: 780
    minimumWidth: 820
    minimumHeight: 540
    color: Palette.canvas

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 16

        RowLayout {
            spacing: 12
            BrandMark { size: 30 }
            Text {
                text: "Hourward"
                font: Typeface.heading
                color: Palette.ink
                Accessible.role: Accessible.Heading
            }
        }

        Text {
            Layout.fillWidth: true
            text: AppModel.status
            font: Typeface.body
            color: Palette.inkSecondary
            wrapMode: Text.Wrap
        }

        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                anchors.fill: parent
                clip: true
                spacing: 10
                model: AppModel.scheduledMeetings
                delegate: Text {
                    required property var modelData
                    width: ListView.view.width
                    text: modelData.title + "  ·  " + MeetingFormat.dayTitle(modelData.start, Date.now() / 1000)
                          + ", " + MeetingFormat.timeRange(modelData.start, modelData["end"])
                    font: Typeface.body
                    color: Palette.ink
                    elide: Text.ElideRight
                }
            }
        }
    }
}
