import Hourward.Ui
import QtQuick

// A small upper-case label above a section.
Text {
    property color tint: Palette.inkSecondary

    // Set member by member: Qt 6.4 refuses a whole font together with sub-properties.
    font.family: Typeface.eyebrow.family
    font.pixelSize: Typeface.eyebrow.pixelSize
    font.weight: Typeface.eyebrow.weight
    font.letterSpacing: 1.4
    font.capitalization: Font.AllUppercase
    color: tint
}
