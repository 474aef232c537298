import Hourward.Ui
import QtQuick
import QtQuick.Templates as T

// Content on a raised surface with a hairline border; it takes the full width it is given.
T.Pane {
    id: card

    padding: 16
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    background: Rectangle {
        color: Palette.surface
        radius: 14
        border.width: 1
        border.color: Palette.hairline
    }
}
