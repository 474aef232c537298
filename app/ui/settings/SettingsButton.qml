import Hourward.Ui
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// A push button of the settings screen: a symbol and a label on a bordered surface, or on the
// accent colour when it is the card's main action.
T.Button {
    id: button

    property string systemImage
    property bool prominent: false
    property string accessibleLabel: text
    readonly property color tint: prominent ? "white" : Palette.ink

    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.45
    Accessible.name: accessibleLabel

    contentItem: RowLayout {
        spacing: 7

        SymbolImage {
            visible: button.systemImage.length > 0 && available
            name: button.systemImage
            color: button.tint
            size: 14
            Accessible.ignored: true
        }
        Text {
            text: button.text
            color: button.tint
            font.family: Typeface.sans
            font.pixelSize: Typeface.calloutSize
            font.weight: Font.Medium
            Accessible.ignored: true
        }
    }
    background: Rectangle {
        radius: 8
        color: button.prominent ? Palette.accent : Palette.surface
        border.width: button.prominent ? 0 : 1
        border.color: Palette.hairline

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.prominent ? "black" : Palette.ink
            opacity: button.pressed ? 0.12 : button.hovered ? 0.05 : 0
        }
        FocusRing {
            control: button
        }
    }
}
