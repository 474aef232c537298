import Hourward.Ui
import QtQuick

// Its children in a row when the row fits the width, otherwise in a column at 60 % of the
// spacing. Hidden children take no room.
Item {
    id: stack

    property real spacing: 8
    // Where the row, or the column's block, sits in a wider stack.
    property int alignment: Qt.AlignLeft
    // In a column, children as wide as the widest one instead of their own width.
    property bool columnFill: false
    readonly property bool horizontal: rowWidth <= width
    readonly property real rowWidth: measure().rowWidth
    default property alias content: box.data

    function shown() {
        const result = [];
        for (let i = 0; i < box.children.length; ++i) {
            if (box.children[i].visible)
                result.push(box.children[i]);
        }
        return result;
    }

    function measure() {
        const items = shown();
        let rowWidth = 0, rowHeight = 0, columnWidth = 0, columnHeight = 0;
        for (let i = 0; i < items.length; ++i) {
            const item = items[i];
            rowWidth += item.implicitWidth + (i > 0 ? spacing : 0);
            rowHeight = Math.max(rowHeight, item.implicitHeight);
            columnWidth = Math.max(columnWidth, item.implicitWidth);
            columnHeight += item.implicitHeight + (i > 0 ? spacing * 0.6 : 0);
        }
        return { rowWidth, rowHeight, columnWidth, columnHeight };
    }

    function offset(blockWidth) {
        if (alignment & Qt.AlignHCenter)
            return Math.max(0, (width - blockWidth) / 2);
        if (alignment & Qt.AlignRight)
            return Math.max(0, width - blockWidth);
        return 0;
    }

    function layout() {
        const items = shown();
        const m = measure();
        if (horizontal) {
            let x = offset(m.rowWidth);
            for (const item of items) {
                item.width = item.implicitWidth;
                item.height = item.implicitHeight;
                item.x = x;
                item.y = (m.rowHeight - item.implicitHeight) / 2;
                x += item.implicitWidth + spacing;
            }
        } else {
            const x = offset(m.columnWidth);
            let y = 0;
            for (const item of items) {
                item.width = columnFill ? m.columnWidth : item.implicitWidth;
                item.height = item.implicitHeight;
                item.x = x;
                item.y = y;
                y += item.implicitHeight + spacing * 0.6;
            }
        }
    }

    implicitWidth: measure().rowWidth
    implicitHeight: horizontal ? measure().rowHeight : measure().columnHeight

    onWidthChanged: Qt.callLater(layout)
    onHorizontalChanged: Qt.callLater(layout)
    onSpacingChanged: Qt.callLater(layout)
    onColumnFillChanged: Qt.callLater(layout)
    onImplicitHeightChanged: Qt.callLater(layout)
    onImplicitWidthChanged: Qt.callLater(layout)
    Component.onCompleted: layout()

    Item {
        id: box

        anchors.fill: parent
        onChildrenChanged: Qt.callLater(stack.layout)
    }
}
