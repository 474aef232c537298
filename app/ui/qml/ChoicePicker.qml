import Hourward.Ui
import QtQuick
import QtQuick.Templates as T

// A labelled menu of choices, sized to its content. `choices` holds { text, value } pairs;
// `value` is the chosen one's value and `chosen(value)` reports the user's pick.
T.ComboBox {
    id: picker

    property string label
    property var choices: []
    property var value
    signal chosen(var value)

    model: choices
    textRole: "text"
    valueRole: "value"
    currentIndex: choices.findIndex(choice => choice.value === value)
    onActivated: index => picker.chosen(choices[index].value)

    readonly property real widest: {
        let w = 0;
        for (const choice of choices)
            w = Math.max(w, metrics.advanceWidth(choice.text));
        return Math.ceil(w);
    }

    implicitWidth: leftPadding + rightPadding + caption.implicitWidth + (label.length > 0 ? 8 : 0) + widest + 22
    implicitHeight: 32
    leftPadding: 12
    rightPadding: 10
    font.family: Typeface.sans
    font.pixelSize: Typeface.calloutSize
    Accessible.name: label.length > 0 ? label : displayText

    FontMetrics {
        id: metrics

        font: picker.font
    }

    contentItem: Row {
        spacing: 8

        Text {
            id: caption

            anchors.verticalCenter: parent.verticalCenter
            text: picker.label
            visible: picker.label.length > 0
            font: picker.font
            color: Palette.inkSecondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: picker.widest
            text: picker.displayText
            font.family: picker.font.family
            font.pixelSize: picker.font.pixelSize
            font.weight: Font.Medium
            color: Palette.ink
        }
    }

    indicator: Canvas {
        id: chevron

        x: picker.width - width - picker.rightPadding
        y: (picker.height - height) / 2
        width: 9
        height: 6
        property color tint: Palette.inkSecondary
        onTintChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.strokeStyle = tint;
            ctx.lineWidth = 1.6;
            ctx.beginPath();
            ctx.moveTo(1, 1);
            ctx.lineTo(width / 2, height - 1);
            ctx.lineTo(width - 1, 1);
            ctx.stroke();
        }
    }

    background: Rectangle {
        radius: 8
        color: Palette.surface
        border.width: picker.visualFocus ? 2 : 1
        border.color: picker.visualFocus ? Palette.accent : Palette.hairline
    }

    delegate: T.ItemDelegate {
        id: option

        required property var modelData
        required property int index

        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 30
        leftPadding: 10
        highlighted: picker.highlightedIndex === index
        contentItem: Text {
            text: option.modelData.text
            font.family: Typeface.sans
            font.pixelSize: Typeface.calloutSize
            font.weight: picker.currentIndex === option.index ? Font.DemiBold : Font.Normal
            color: option.highlighted ? "white" : Palette.ink
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 6
            color: option.highlighted ? Palette.accent : "transparent"
        }
    }

    popup: T.Popup {
        y: picker.height + 4
        width: Math.max(picker.width, 160)
        implicitHeight: contentItem.implicitHeight + 8
        padding: 4

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: picker.popup.visible ? picker.delegateModel : null
            currentIndex: picker.highlightedIndex
        }
        background: Rectangle {
            radius: 10
            color: Palette.surface
            border.width: 1
            border.color: Palette.hairline
        }
    }
}
