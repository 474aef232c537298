import Hourward.Dashboard
import Hourward.Ui
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// A date and a time of day between `minimum` and `maximum` (seconds since 1970), all in local
// time and the user's locale. The date opens a month calendar that the keyboard drives: arrows
// move by a day or a week, Page Up and Page Down by a month, Space or Return picks, Escape closes.
// Hour and minute step with the arrow keys.
RowLayout {
    id: picker

    property real value
    property real minimum
    property real maximum
    property string accessibleName: "Starts"
    // The user chose another instant, already clamped to the range.
    signal picked(real value)

    readonly property date current: new Date(value * 1000)
    readonly property bool twelveHour: /a|AP/i.test(Qt.locale().timeFormat(Locale.ShortFormat))

    function clamp(seconds) {
        return Math.max(minimum, Math.min(maximum, seconds));
    }
    // The same time of day on another date, or another time on the same date.
    function compose(year, month, day, hour, minute) {
        return new Date(year, month, day, hour, minute, 0, 0).getTime() / 1000;
    }
    function pickDate(d) {
        picked(clamp(compose(d.getFullYear(), d.getMonth(), d.getDate(), current.getHours(), current.getMinutes())));
    }
    function pickTime(hour, minute) {
        picked(clamp(compose(current.getFullYear(), current.getMonth(), current.getDate(), hour, minute)));
    }
    function dayOnly(d) {
        return new Date(d.getFullYear(), d.getMonth(), d.getDate());
    }
    function selectable(d) {
        const start = dayOnly(d).getTime() / 1000;
        return start + 86400 > minimum && start <= maximum;
    }

    spacing: 8

    T.Button {
        id: dateButton

        objectName: "dateButton"
        Layout.fillWidth: true
        implicitHeight: 34
        leftPadding: 10
        rightPadding: 10
        focusPolicy: Qt.StrongFocus
        text: AgendaText.dayAndDate(picker.value, picker.minimum)
        Accessible.role: Accessible.ComboBox
        Accessible.name: picker.accessibleName + " date"
        Accessible.description: picker.current.toLocaleDateString(Qt.locale(), Locale.LongFormat)
        Keys.onDownPressed: calendar.open()
        onClicked: calendar.open()

        contentItem: RowLayout {
            spacing: 8

            SymbolImage {
                name: "calendar"
                color: Palette.accent
                size: 14
                Accessible.ignored: true
            }
            Text {
                Layout.fillWidth: true
                text: dateButton.text
                color: Palette.ink
                font.family: Typeface.sans
                font.pixelSize: Typeface.bodySize
                elide: Text.ElideRight
            }
        }
        background: Rectangle {
            radius: 8
            color: Palette.surface
            border.width: dateButton.activeFocus || calendar.visible ? 2 : 1
            border.color: dateButton.activeFocus || calendar.visible ? Palette.accent : Palette.hairline
        }

        T.Popup {
            id: calendar

            // The day the keyboard rests on while the calendar is open.
            property date cursor: picker.current

            y: dateButton.height + 4
            width: 280
            padding: 12
            focus: true
            modal: false
            closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
            onAboutToShow: cursor = picker.dayOnly(picker.current)
            onClosed: dateButton.forceActiveFocus()

            function move(days, months) {
                const c = cursor;
                let next = months !== 0
                    ? new Date(c.getFullYear(), c.getMonth() + months, Math.min(c.getDate(), 28))
                    : new Date(c.getFullYear(), c.getMonth(), c.getDate() + days);
                if (picker.selectable(next))
                    cursor = next;
            }
            function choose(d) {
                picker.pickDate(d);
                close();
            }

            background: Rectangle {
                radius: 12
                color: Palette.surface
                border.width: 1
                border.color: Palette.hairline
            }

            contentItem: FocusScope {
                implicitWidth: grid.implicitWidth
                implicitHeight: calendarColumn.implicitHeight
                focus: true
                Keys.onPressed: event => {
                    switch (event.key) {
                    case Qt.Key_Left: calendar.move(-1, 0); break;
                    case Qt.Key_Right: calendar.move(1, 0); break;
                    case Qt.Key_Up: calendar.move(-7, 0); break;
                    case Qt.Key_Down: calendar.move(7, 0); break;
                    case Qt.Key_PageUp: calendar.move(0, -1); break;
                    case Qt.Key_PageDown: calendar.move(0, 1); break;
                    case Qt.Key_Space:
                    case Qt.Key_Return:
                    case Qt.Key_Enter: calendar.choose(calendar.cursor); break;
                    default: return;
                    }
                    event.accepted = true;
                }

                ColumnLayout {
                    id: calendarColumn

                    width: parent.width
                    spacing: 8

                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: calendar.cursor.toLocaleDateString(Qt.locale(), "MMMM yyyy")
                        color: Palette.ink
                        font.family: Typeface.sans
                        font.pixelSize: Typeface.calloutSize
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    T.AbstractDayOfWeekRow {
                        id: weekRow

                        Layout.fillWidth: true
                        locale: Qt.locale()
                        spacing: 2
                        delegate: Text {
                            required property string shortName

                            width: 34
                            horizontalAlignment: Text.AlignHCenter
                            text: shortName
                            color: Palette.inkSecondary
                            font.family: Typeface.sans
                            font.pixelSize: Typeface.captionSize - 1
                            font.weight: Font.DemiBold
                        }
                        contentItem: Row {
                            spacing: weekRow.spacing

                            Repeater {
                                model: weekRow.source
                                delegate: weekRow.delegate
                            }
                        }
                    }
                    T.AbstractMonthGrid {
                        id: grid

                        Layout.fillWidth: true
                        month: calendar.cursor.getMonth()
                        year: calendar.cursor.getFullYear()
                        locale: Qt.locale()
                        spacing: 2
                        onClicked: d => {
                            if (picker.selectable(d))
                                calendar.choose(d);
                        }

                        delegate: Rectangle {
                            id: cell

                            required property var model
                            readonly property bool inMonth: model.month === grid.month
                            readonly property bool enabledDay: picker.selectable(model.date)
                            readonly property bool chosen: model.date.getFullYear() === picker.current.getFullYear()
                                                           && model.date.getMonth() === picker.current.getMonth()
                                                           && model.date.getDate() === picker.current.getDate()
                            readonly property bool atCursor: model.date.getFullYear() === calendar.cursor.getFullYear()
                                                             && model.date.getMonth() === calendar.cursor.getMonth()
                                                             && model.date.getDate() === calendar.cursor.getDate()

                            implicitWidth: 34
                            implicitHeight: 30
                            radius: 8
                            color: chosen ? Palette.accent
                                          : atCursor ? Qt.rgba(Palette.accent.r, Palette.accent.g, Palette.accent.b, 0.14)
                                          : "transparent"
                            border.width: atCursor && !chosen ? 1 : 0
                            border.color: Palette.accent
                            opacity: inMonth ? 1 : 0.35
                            Accessible.role: Accessible.Button
                            Accessible.name: model.date.toLocaleDateString(Qt.locale(), Locale.LongFormat)
                            Accessible.selected: chosen

                            Text {
                                anchors.centerIn: parent
                                text: cell.model.day
                                color: cell.chosen ? "white" : cell.enabledDay ? Palette.ink : Palette.hairline
                                font.family: Typeface.sans
                                font.pixelSize: Typeface.calloutSize
                                font.weight: cell.model.today ? Font.Bold : Font.Normal
                            }
                        }
                        contentItem: Grid {
                            rows: 6
                            columns: 7
                            rowSpacing: grid.spacing
                            columnSpacing: grid.spacing

                            Repeater {
                                model: grid.source
                                delegate: grid.delegate
                            }
                        }
                    }
                    Footnote {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: "Arrows move · Page Up/Down change month · Space picks"
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    TimeField {
        objectName: "hourField"
        accessibleName: picker.accessibleName + " hour"
        from: 0
        to: 23
        value: picker.current.getHours()
        textFromValue: (hour, locale) => picker.twelveHour
                       ? ((hour % 12) || 12) + " " + (hour < 12 ? Qt.locale().amText : Qt.locale().pmText)
                       : String(hour).padStart(2, "0")
        onValueModified: {
            picker.pickTime(value, picker.current.getMinutes());
            value = Qt.binding(() => picker.current.getHours());
        }
    }
    Text {
        text: ":"
        color: Palette.inkSecondary
        font.family: Typeface.sans
        font.pixelSize: Typeface.bodySize
        Accessible.ignored: true
    }
    TimeField {
        objectName: "minuteField"
        accessibleName: picker.accessibleName + " minute"
        from: 0
        to: 59
        value: picker.current.getMinutes()
        textFromValue: (minute, locale) => String(minute).padStart(2, "0")
        onValueModified: {
            picker.pickTime(picker.current.getHours(), value);
            value = Qt.binding(() => picker.current.getMinutes());
        }
    }

    component TimeField: T.SpinBox {
        id: spin

        property string accessibleName

        wrap: true
        editable: false
        focusPolicy: Qt.StrongFocus
        implicitWidth: Math.max(64, label.implicitWidth + 40)
        implicitHeight: 34
        leftPadding: 10
        rightPadding: 26
        Accessible.role: Accessible.SpinBox
        Accessible.name: accessibleName + " " + displayText

        contentItem: Text {
            id: label

            text: spin.displayText
            color: Palette.ink
            font.family: Typeface.sans
            font.pixelSize: Typeface.bodySize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        up.indicator: Text {
            x: spin.width - width - 8
            y: 3
            text: "▴"
            color: spin.up.pressed ? Palette.accent : Palette.inkSecondary
            font.pixelSize: 12
        }
        down.indicator: Text {
            x: spin.width - width - 8
            y: spin.height - height - 3
            text: "▾"
            color: spin.down.pressed ? Palette.accent : Palette.inkSecondary
            font.pixelSize: 12
        }
        background: Rectangle {
            radius: 8
            color: Palette.surface
            border.width: spin.activeFocus ? 2 : 1
            border.color: spin.activeFocus ? Palette.accent : Palette.hairline
        }
    }
}
