import Hourward.Ui
import QtQuick
import QtQuick.Templates as T

// One calendar's check box, labelled with its name and announced with its account.
T.CheckBox {
    id: box

    property string account

    spacing: 9
    padding: 2
    implicitWidth: implicitIndicatorWidth + spacing + implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight) + topPadding + bottomPadding
    Accessible.name: text + ", " + account

    background: Item {
        FocusRing {
            control: box
            cornerRadius: 4
        }
    }
    indicator: Rectangle {
        x: box.leftPadding
        y: (box.height - height) / 2
        implicitWidth: 16
        implicitHeight: 16
        radius: 4
        color: box.checked ? Palette.accent : Palette.canvas
        border.width: box.checked ? 0 : 1
        border.color: Palette.inkSecondary

        SymbolImage {
            anchors.centerIn: parent
            visible: box.checked
            name: "checkmark"
            color: "white"
            size: 12
        }
    }
    contentItem: Text {
        leftPadding: box.indicator.width + box.spacing
        text: box.text
        color: Palette.ink
        font.family: Typeface.sans
        font.pixelSize: Typeface.bodySize
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
