import Hourward.Ui
import QtQuick
import QtQuick.Templates as T

// A dashboard action in one of four kinds: bordered (the default), prominent (filled with the
// tint), plain (text only) and destructive (bordered in caution red-brown).
T.Button {
    id: button

    enum Kind { Bordered, Prominent, Plain, Destructive }

    property int kind: DashboardButton.Bordered
    property string systemImage
    property color tint: Palette.accent
    // Smaller type and padding, for the sidebar and the meeting rows.
    property bool small: false
    // The spoken name when the visible text alone does not say enough.
    property string accessibleName: text

    readonly property color labelColor: kind === DashboardButton.Prominent
                                        ? "white"
                                        : kind === DashboardButton.Destructive ? Palette.caution
                                        : kind === DashboardButton.Plain ? tint : Palette.ink
    readonly property color symbolColor: kind === DashboardButton.Bordered ? tint : labelColor

    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(small ? 26 : 32, contentItem.implicitHeight + topPadding + bottomPadding)
    leftPadding: small ? 10 : 14
    rightPadding: small ? 10 : 14
    topPadding: 4
    bottomPadding: 4
    focusPolicy: Qt.StrongFocus
    font.family: Typeface.sans
    font.pixelSize: small ? Typeface.captionSize : Typeface.calloutSize
    font.weight: Font.Medium
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: button.clicked()

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Row {
            id: label

            anchors.centerIn: parent
            spacing: 6

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                name: button.systemImage
                color: button.symbolColor
                size: button.small ? 12 : 14
                visible: button.systemImage.length > 0 && available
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
        radius: button.small ? 7 : 8
        color: {
            if (button.kind === DashboardButton.Prominent)
                return button.down ? Qt.darker(button.tint, 1.15) : button.tint;
            if (button.kind === DashboardButton.Plain)
                return button.down || button.hovered ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.1) : "transparent";
            const base = button.kind === DashboardButton.Destructive ? Palette.caution : button.tint;
            return Qt.rgba(base.r, base.g, base.b, button.down ? 0.2 : button.hovered ? 0.13 : 0.08);
        }
        border.width: button.kind === DashboardButton.Bordered || button.kind === DashboardButton.Destructive ? 1 : 0
        border.color: {
            const base = button.kind === DashboardButton.Destructive ? Palette.caution : button.tint;
            return Qt.rgba(base.r, base.g, base.b, 0.35);
        }

        // A ring while the keyboard rests on the button.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(Palette.accent.r, Palette.accent.g, Palette.accent.b, 0.6)
            visible: button.visualFocus
        }
    }
}
