import Hourward.Ui
import QtQuick

// A line whose digits all take the same width, so that times line up in columns and a countdown
// does not shift as it ticks. Qt Quick here cannot ask a font for its tabular figures, and the
// interface face draws proportional ones, so each digit is set in a cell as wide as the widest.
Row {
    id: line

    property string text
    property font font: Typeface.body
    property color color: Palette.ink
    // The width every digit takes.
    readonly property real digitWidth: Math.max(...Array.from("0123456789",
                                                              digit => metrics.advanceWidth(digit)))

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    FontMetrics {
        id: metrics

        font: line.font
    }
    Repeater {
        model: Array.from(line.text)

        Text {
            required property string modelData

            width: /[0-9]/.test(modelData) ? line.digitWidth : metrics.advanceWidth(modelData)
            horizontalAlignment: Text.AlignHCenter
            text: modelData
            font: line.font
            color: line.color
            Accessible.ignored: true
        }
    }
}
