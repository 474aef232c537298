import Hourward.Ui
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// A setting that is on or off: its title and optional detail, and a switch labelled by the title.
Item {
    id: row

    property string title
    property string detail
    property bool isOn
    // The user flipped the switch; the owner stores `on` and `isOn` follows.
    signal toggled(bool on)

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight

    RowLayout {
        id: layout

        anchors.fill: parent
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: row.title
                color: Palette.ink
                font: Typeface.body
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
            Text {
                Layout.fillWidth: true
                visible: row.detail.length > 0
                text: row.detail
                color: Palette.inkSecondary
                font.family: Typeface.sans
                font.pixelSize: Typeface.captionSize
                wrapMode: Text.Wrap
            }
        }
        Item {
            Layout.minimumWidth: 12
            Layout.preferredWidth: 12
        }
        T.Switch {
            id: toggle

            objectName: "switch"
            checked: row.isOn
            Accessible.name: row.title
            implicitWidth: 40
            implicitHeight: 24
            onToggled: {
                row.toggled(checked);
                checked = Qt.binding(() => row.isOn);
            }
            indicator: Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: toggle.checked ? Palette.accent : Palette.hairline
                Behavior on color { ColorAnimation { duration: 120 } }

                Rectangle {
                    width: parent.height - 4
                    height: width
                    radius: width / 2
                    y: 2
                    x: toggle.checked ? parent.width - width - 2 : 2
                    color: "white"
                    Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
                }
            }
            contentItem: null
            background: Item {
                FocusRing {
                    control: toggle
                    cornerRadius: 12
                }
            }
        }
    }
}
