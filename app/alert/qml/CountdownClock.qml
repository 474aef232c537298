import Hourward.Ui
import QtQuick

// The dial's figures. Digits sit in cells of equal width, so the clock does not wobble as it
// counts; each digit that changes rolls in from above while the old one drops away.
Item {
    id: clock

    property string text
    property font font
    property color color
    property bool animated: true

    readonly property bool numeric: /^[0-9:]+$/.test(text)
    readonly property real digitWidth: {
        // Read so that the width follows the font: the measuring calls alone are not tracked.
        void metrics.font;
        let widest = 0;
        for (let d = 0; d <= 9; ++d)
            widest = Math.max(widest, metrics.advanceWidth(String(d)));
        return Math.ceil(widest);
    }

    readonly property real colonWidth: {
        void metrics.font;
        return Math.ceil(metrics.advanceWidth(":"));
    }

    implicitWidth: numeric ? cells.implicitWidth : word.implicitWidth
    implicitHeight: metrics.height

    FontMetrics {
        id: metrics

        font: clock.font
    }

    Row {
        id: cells

        anchors.centerIn: parent
        visible: clock.numeric

        Repeater {
            model: clock.numeric ? clock.text.length : 0

            delegate: Item {
                id: cell

                required property int index
                readonly property string glyph: clock.text.charAt(index)
                property string shown
                property string previous

                width: glyph === ":" ? clock.colonWidth : clock.digitWidth
                height: metrics.height
                clip: true

                Component.onCompleted: shown = glyph
                onGlyphChanged: {
                    previous = shown;
                    shown = glyph;
                    if (clock.animated && previous !== shown)
                        roll.restart();
                }

                Text {
                    id: outgoing

                    anchors.horizontalCenter: parent.horizontalCenter
                    text: cell.previous
                    font: clock.font
                    color: clock.color
                    opacity: 0
                }
                Text {
                    id: incoming

                    anchors.horizontalCenter: parent.horizontalCenter
                    text: cell.shown
                    font: clock.font
                    color: clock.color
                }

                ParallelAnimation {
                    id: roll

                    NumberAnimation {
                        target: incoming; property: "y"
                        from: -cell.height * 0.45; to: 0
                        duration: 500; easing.type: Easing.OutBack; easing.overshoot: 0.9
                    }
                    NumberAnimation {
                        target: incoming; property: "opacity"
                        from: 0; to: 1; duration: 300; easing.type: Easing.OutQuad
                    }
                    NumberAnimation {
                        target: outgoing; property: "y"
                        from: 0; to: cell.height * 0.45
                        duration: 500; easing.type: Easing.OutCubic
                    }
                    NumberAnimation {
                        target: outgoing; property: "opacity"
                        from: 1; to: 0; duration: 260; easing.type: Easing.OutQuad
                    }
                }
            }
        }
    }

    Text {
        id: word

        anchors.centerIn: parent
        visible: !clock.numeric
        text: clock.text
        font: clock.font
        color: clock.color
    }
}
