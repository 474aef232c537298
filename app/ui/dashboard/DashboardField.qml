import Hourward.Ui
import QtQuick
import QtQuick.Templates as T

// A single-line text field with a rounded border; its placeholder doubles as its accessible
// description.
T.TextField {
    id: field

    property string accessibleName

    implicitWidth: 240
    implicitHeight: 34
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    font.family: Typeface.sans
    font.pixelSize: Typeface.bodySize
    color: Palette.ink
    placeholderTextColor: Qt.rgba(Palette.inkSecondary.r, Palette.inkSecondary.g, Palette.inkSecondary.b, 0.8)
    selectionColor: Qt.rgba(Palette.accent.r, Palette.accent.g, Palette.accent.b, 0.3)
    selectedTextColor: Palette.ink
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    Accessible.name: accessibleName
    Accessible.description: placeholderText

    Text {
        x: field.leftPadding
        width: field.availableWidth
        anchors.verticalCenter: parent.verticalCenter
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
        elide: Text.ElideRight
        visible: field.length === 0 && !field.preeditText
        Accessible.ignored: true
    }

    background: Rectangle {
        radius: 8
        color: Palette.surface
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Palette.accent : Palette.hairline
    }
}
