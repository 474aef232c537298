import Hourward.Ui
import QtQuick

// Secondary explanatory text that wraps onto as many lines as it needs.
Text {
    font.family: Typeface.sans
    font.pixelSize: Typeface.captionSize
    color: Palette.inkSecondary
    wrapMode: Text.Wrap
}
