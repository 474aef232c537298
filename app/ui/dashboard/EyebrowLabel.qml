import Hourward.Ui
import QtQuick

// The design system's eyebrow (a small upper-case label above a section), set through the font's
// parts: assigning the whole eyebrow font and then its letter spacing is refused by the engine.
Text {
    property color tint: Palette.inkSecondary

    font.family: Typeface.eyebrow.family
    font.pixelSize: Typeface.eyebrow.pixelSize
    font.weight: Typeface.eyebrow.weight
    font.letterSpacing: 1.4
    font.capitalization: Font.AllUppercase
    color: tint
}
