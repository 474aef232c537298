import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// Stands in for the settings screen in the dashboard's settings section.
Item {
    ColumnLayout {
        x: 24
        y: 24
        width: Math.min(1050, parent.width - 48)
        spacing: 20

        Text {
            text: "Settings"
            color: Palette.ink
            font: Typeface.display
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Card {
            Layout.fillWidth: true
            padding: 22

            Footnote {
                width: parent.width
                text: "Settings open here."
            }
        }
    }
}
