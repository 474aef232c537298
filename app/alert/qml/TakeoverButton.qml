import Hourward.Alert
import Hourward.Ui
import QtQuick
import QtQuick.Templates as T

// A takeover action: symbol and title on a capsule, in one of the three kinds.
T.Button {
    id: button

    property int kind: TakeoverButtonStyle.Primary
    property string systemImage

    readonly property color labelColor: kind === TakeoverButtonStyle.Primary ? Palette.night
                                                                              : Palette.paper
    readonly property color fillColor: kind === TakeoverButtonStyle.Primary
                                       ? Palette.ember
                                       : kind === TakeoverButtonStyle.Secondary
                                         ? Qt.rgba(Palette.paper.r, Palette.paper.g, Palette.paper.b, 0.14)
                                         : "transparent"
    readonly property color borderColor: kind === TakeoverButtonStyle.Quiet
                                         ? Qt.rgba(Palette.paper.r, Palette.paper.g, Palette.paper.b, 0.24)
                                         : "transparent"

    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: 54
    leftPadding: 26
    rightPadding: 26
    font.family: Typeface.sans
    font.pixelSize: 18
    font.weight: Font.DemiBold
    opacity: down ? 0.8 : 1
    scale: down ? 0.98 : 1
    Accessible.name: text
    // Return presses the button the keyboard rests on, as in any dialog; with no button focused,
    // the view takes Return for "I’m ready".
    Keys.onReturnPressed: event => {
        event.accepted = true;
        clicked();
    }
    Keys.onEnterPressed: event => {
        event.accepted = true;
        clicked();
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Row {
            id: label

            anchors.centerIn: parent
            spacing: 9

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: button.systemImage
                color: button.labelColor
                size: 20
                visible: available
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.labelColor
            }
        }
    }

    background: Rectangle {
        radius: height / 2
        color: button.fillColor
        border.width: 1
        border.color: button.borderColor
        // A visible ring while the keyboard rests on the button.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(Palette.ember.r, Palette.ember.g, Palette.ember.b, 0.7)
            visible: button.visualFocus
        }
    }
}
