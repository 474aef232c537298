import Hourward.Ui
import QtQuick

// A short status with its symbol on a tinted capsule.
Rectangle {
    id: pill

    property string text
    property string systemImage
    property int tone: Tone.Neutral
    readonly property color tint: Palette.tones[tone]

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 10
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 5

        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            name: pill.systemImage
            color: pill.tint
            size: Typeface.captionSize
            visible: available
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            color: pill.tint
            font.family: Typeface.sans
            font.pixelSize: Typeface.captionSize
            font.weight: Font.DemiBold
        }
    }
}
