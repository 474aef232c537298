import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// A control under a small title; the control carries its own accessible label.
ColumnLayout {
    property string title
    default property alias field: holder.data

    spacing: 5

    Text {
        text: parent.title
        color: Palette.inkSecondary
        font.family: Typeface.sans
        font.pixelSize: Typeface.captionSize
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
    Item {
        id: holder

        Layout.fillWidth: true
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
