import Hourward.Ui
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// A link to a web page: accent text with its symbol, no border.
T.Button {
    id: link

    property string systemImage

    padding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.role: Accessible.Link
    Accessible.name: text

    contentItem: RowLayout {
        spacing: 6

        Text {
            text: link.text
            color: Palette.accent
            font.family: Typeface.sans
            font.pixelSize: Typeface.calloutSize
            font.weight: Font.Medium
            font.underline: link.hovered
            Accessible.ignored: true
        }
        SymbolImage {
            visible: available
            name: link.systemImage
            color: Palette.accent
            size: 14
            Accessible.ignored: true
        }
    }
    background: Item {
        FocusRing {
            control: link
            cornerRadius: 4
        }
    }
}
