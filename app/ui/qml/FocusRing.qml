import Hourward.Ui
import QtQuick
import QtQuick.Templates as T

// The ring around a control while the keyboard rests on it, drawn just outside its edge.
Rectangle {
    required property T.Control control
    property real cornerRadius: 8

    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Qt.rgba(Palette.accent.r, Palette.accent.g, Palette.accent.b, 0.6)
    visible: control.visualFocus
    Accessible.ignored: true
}
