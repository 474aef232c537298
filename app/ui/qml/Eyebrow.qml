import Hourward.Ui
import QtQuick

// A small upper-case label above a section.
Text {
    property color tint: Palette.inkSecondary

    font: Typeface.eyebrow
    font.letterSpacing: 1.4
    font.capitalization: Font.AllUppercase
    color: tint
}
