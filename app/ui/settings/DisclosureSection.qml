import Hourward.Ui
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// A titled section whose body opens and closes; it starts closed.
ColumnLayout {
    id: section

    property string title
    property bool expanded: false
    default property alias content: body.data

    spacing: 0

    T.Button {
        id: header

        objectName: "disclosure"
        padding: 2
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        Accessible.name: section.title
        Accessible.role: Accessible.Button
        Accessible.checkable: true
        Accessible.checked: section.expanded
        onClicked: section.expanded = !section.expanded

        contentItem: RowLayout {
            spacing: 8

            Text {
                Layout.preferredWidth: 10
                horizontalAlignment: Text.AlignHCenter
                text: "\u203A"
                rotation: section.expanded ? 90 : 0
                color: Palette.inkSecondary
                font.family: Typeface.sans
                font.pixelSize: 18
                font.weight: Font.DemiBold
                Accessible.ignored: true
                Behavior on rotation { NumberAnimation { duration: 120 } }
            }
            Text {
                text: section.title
                color: Palette.ink
                font.family: Typeface.sans
                font.pixelSize: Typeface.bodySize
                font.weight: Font.Medium
                Accessible.ignored: true
            }
        }
        background: Item {
            FocusRing {
                control: header
                cornerRadius: 4
            }
        }
    }
    ColumnLayout {
        id: body

        Layout.fillWidth: true
        Layout.topMargin: 10
        Layout.leftMargin: 18
        visible: section.expanded
        spacing: 12
    }
}
