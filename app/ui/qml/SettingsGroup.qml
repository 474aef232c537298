import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// One section of the settings: an icon tile, a heading with its summary, then the controls.
Card {
    id: group

    property string title
    property string systemImage
    property string summary
    default property alias content: body.data

    padding: 22
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    ColumnLayout {
        width: group.availableWidth
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 34
                implicitHeight: 34
                radius: 9
                color: Qt.rgba(Palette.accent.r, Palette.accent.g, Palette.accent.b, 0.12)
                Accessible.ignored: true

                SymbolImage {
                    anchors.centerIn: parent
                    name: group.systemImage
                    color: Palette.accent
                    size: 16
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 3

                Text {
                    objectName: "heading"
                    Layout.fillWidth: true
                    text: group.title
                    color: Palette.ink
                    font: Typeface.heading
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    Layout.fillWidth: true
                    text: group.summary
                    color: Palette.inkSecondary
                    font.family: Typeface.sans
                    font.pixelSize: Typeface.calloutSize
                    wrapMode: Text.Wrap
                }
            }
        }
        ColumnLayout {
            id: body

            Layout.fillWidth: true
            spacing: 12
        }
    }
}
