import Hourward.Ui
import QtQuick
import QtQuick.Shapes

// The application's mark: a bell on an accent tile with softly rounded corners.
Item {
    id: mark

    property real size: 26
    // The accent as the window's appearance has it; views drawn dark everywhere pass the dark one.
    property color tint: Palette.accent

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Shape {
        anchors.fill: parent
        antialiasing: true

        ShapePath {
            id: tile

            // Corners of radius 0.3 × size drawn as curves that ease into the straight edges,
            // which reads like a continuous-curvature squircle.
            readonly property real s: mark.size
            readonly property real r: 0.3 * mark.size
            readonly property real k: r * 1.28

            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: mark.size; y2: mark.size
                GradientStop { position: 0; color: mark.tint }
                GradientStop { position: 1; color: Qt.rgba(mark.tint.r, mark.tint.g, mark.tint.b, 0.72) }
            }
            startX: tile.k; startY: 0
            PathLine { x: tile.s - tile.k; y: 0 }
            PathCubic { x: tile.s; y: tile.k; control1X: tile.s - tile.k * 0.25; control1Y: 0; control2X: tile.s; control2Y: tile.k * 0.25 }
            PathLine { x: tile.s; y: tile.s - tile.k }
            PathCubic { x: tile.s - tile.k; y: tile.s; control1X: tile.s; control1Y: tile.s - tile.k * 0.25; control2X: tile.s - tile.k * 0.25; control2Y: tile.s }
            PathLine { x: tile.k; y: tile.s }
            PathCubic { x: 0; y: tile.s - tile.k; control1X: tile.k * 0.25; control1Y: tile.s; control2X: 0; control2Y: tile.s - tile.k * 0.25 }
            PathLine { x: 0; y: tile.k }
            PathCubic { x: tile.k; y: 0; control1X: 0; control1Y: tile.k * 0.25; control2X: tile.k * 0.25; control2Y: 0 }
        }
    }

    SymbolImage {
        anchors.centerIn: parent
        name: "bell.fill"
        color: "white"
        size: Math.round(mark.size * 0.48)
    }
}
