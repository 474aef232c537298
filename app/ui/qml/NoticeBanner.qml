import Hourward.Ui
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// A one-line outcome of the user's last action, with a button that dismisses it.
Rectangle {
    id: banner

    property string text
    signal dismiss()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 24
    radius: 10
    color: Qt.rgba(Palette.caution.r, Palette.caution.g, Palette.caution.b, 0.12)

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        SymbolImage {
            Layout.alignment: Qt.AlignTop
            name: "info.circle.fill"
            color: Palette.caution
            size: 16
            Accessible.ignored: true
        }
        Text {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            text: banner.text
            color: Palette.ink
            font.family: Typeface.sans
            font.pixelSize: Typeface.calloutSize
            wrapMode: Text.Wrap
        }
        Item {
            Layout.minimumWidth: 8
            Layout.preferredWidth: 8
        }
        T.Button {
            id: close

            objectName: "dismiss"

            Layout.alignment: Qt.AlignTop
            implicitWidth: 18
            implicitHeight: 18
            Accessible.name: "Dismiss message"
            onClicked: banner.dismiss()
            contentItem: SymbolImage {
                name: "xmark"
                color: Palette.inkSecondary
                size: Typeface.captionSize
                opacity: close.pressed ? 0.6 : 1
            }
            background: Item {
                FocusRing {
                    control: close
                    cornerRadius: 4
                }
            }
        }
    }
}
