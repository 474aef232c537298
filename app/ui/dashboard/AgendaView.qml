import Hourward.Dashboard
import Hourward.Model
import Hourward.Ui
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// The agenda in one of its two modes: the alert schedule (with the next alert), or every calendar
// event to choose from (with a search). The content comes from the agenda's C++ logic; this file
// lays it out.
Item {
    id: view

    // Calendar events instead of the alert schedule.
    property bool browse: false
    // False while the window is closed.
    property bool shown: true
    signal openCalendarEvents()
    signal openSettings()

    readonly property alias agenda: agenda

    Agenda {
        id: agenda

        model: AppModel
        browse: view.browse
        // Nothing to recompute for a view nobody sees.
        active: view.shown && view.visible
    }

    // Only the days in sight (and a little beyond) exist as items: a long schedule would otherwise
    // keep hundreds of rows alive, and every frame would prepare all of them for drawing.
    ListView {
        id: list

        objectName: "agendaList"
        // The page's column: centred, at most 1050 wide, 24 from the edges.
        readonly property real pageWidth: Math.min(1050, width - 48)
        readonly property real pageX: Math.max(24, (width - pageWidth) / 2)

        anchors.fill: parent
        topMargin: 24
        bottomMargin: 24
        spacing: 20
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // The list's highlight stays where it is: following the current day's height at its limited
        // speed, it redrew the window every frame for ten seconds and more after each open, a day
        // of tens of meetings being thousands of pixels high. The current day itself stays: made
        // first, it is laid out before the list fills the view, so the list makes only the days
        // in sight.
        highlightFollowsCurrentItem: false
        model: agenda.days

        // The header's texts wrap once the list's width is known, and a header that grows extends
        // the list upward from its first day: a list that was at its top stays there, or a short
        // window opens with the page's title cut off.
        property real formerOriginY: 0
        onOriginYChanged: {
            if (contentY <= formerOriginY + 1)
                contentY = originY - topMargin
            formerOriginY = originY
        }

        T.ScrollBar.vertical: T.ScrollBar {
            id: scrollBar

            policy: list.contentHeight > list.height ? T.ScrollBar.AlwaysOn : T.ScrollBar.AsNeeded
            width: 10
            padding: 2
            contentItem: Rectangle {
                implicitWidth: 6
                radius: 3
                color: Qt.rgba(Palette.inkSecondary.r, Palette.inkSecondary.g, Palette.inkSecondary.b,
                               scrollBar.pressed ? 0.6 : 0.35)
            }
        }

        header: Item {
            width: list.width
            // The list's spacing lies only between days: the gap under the header is its own.
            implicitHeight: page.implicitHeight + 20

            ColumnLayout {
                id: page

                x: list.pageX
                width: list.pageWidth
                spacing: 20

                // The header: what this mode is for, and how far ahead it looks.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16

                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: true
                        spacing: 6

                        Text {
                            objectName: "pageTitle"
                            Layout.fillWidth: true
                            text: view.browse ? "Calendar events" : "Alert schedule"
                            color: Palette.ink
                            font: Typeface.display
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Text {
                            Layout.fillWidth: true
                            text: view.browse ? "Choose which events should interrupt you."
                                              : "Only these meetings can alert you."
                            color: Palette.inkSecondary
                            font.family: Typeface.sans
                            font.pixelSize: Typeface.calloutSize
                            wrapMode: Text.Wrap
                        }
                    }
                    ChoicePicker {
                        objectName: "rangePicker"
                        Layout.alignment: Qt.AlignTop
                        label: "Show"
                        choices: [
                            { text: "Next 24 hours", value: 24 },
                            { text: "Next 7 days", value: 168 },
                            { text: "Next 14 days", value: 336 }
                        ]
                        value: AppModel.upcomingHours
                        onChosen: hours => AppModel.upcomingHours = hours
                    }
                }

                NoticeBanner {
                    objectName: "notice"
                    Layout.fillWidth: true
                    visible: AppModel.notice.length > 0
                    text: AppModel.notice
                    onDismiss: AppModel.notice = ""
                }

                SourceHealth {
                    Layout.fillWidth: true
                    onOpenSettings: view.openSettings()
                }

                DashboardField {
                    objectName: "search"
                    Layout.fillWidth: true
                    visible: view.browse
                    placeholderText: "Search calendar events"
                    accessibleName: "Search calendar events"
                    onTextChanged: agenda.search = text
                }

                Card {
                    objectName: "meetingsOnly"
                    Layout.fillWidth: true
                    visible: !view.browse
                    padding: 18

                    RowLayout {
                        width: parent.width
                        spacing: 12

                        SymbolImage {
                            Layout.alignment: Qt.AlignTop
                            name: "line.3.horizontal.decrease.circle"
                            color: Palette.accent
                            size: 18
                            Accessible.ignored: true
                        }
                        ColumnLayout {
                            Layout.alignment: Qt.AlignTop
                            Layout.fillWidth: true
                            spacing: 5

                            Text {
                                text: "Meetings only"
                                color: Palette.ink
                                font.family: Typeface.sans
                                font.pixelSize: Typeface.calloutSize
                                font.weight: Font.DemiBold
                            }
                            Footnote {
                                Layout.fillWidth: true
                                text: "Video meetings are added automatically. Candle lighting, holidays and other events stay out unless you add them. Add an appointment in person from Calendar events, or use Add meeting."
                            }
                        }
                        DashboardButton {
                            objectName: "chooseEvents"
                            Layout.alignment: Qt.AlignTop
                            Layout.leftMargin: 4
                            small: true
                            text: "Choose events"
                            onClicked: view.openCalendarEvents()
                        }
                    }
                }

                Repeater {
                    model: view.browse ? null : agenda.hero

                    NextMeetingHero {
                        objectName: "hero"
                        Layout.fillWidth: true
                        now: agenda.now
                    }
                }

                Card {
                    objectName: "emptyState"
                    Layout.fillWidth: true
                    visible: agenda.empty
                    padding: 28

                    ColumnLayout {
                        width: parent.width
                        spacing: 10

                        Row {
                            spacing: 8

                            SymbolImage {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "calendar.badge.checkmark"
                                color: Palette.ink
                                size: 20
                                Accessible.ignored: true
                            }
                            Text {
                                objectName: "emptyTitle"
                                text: view.browse ? "No calendar events found" : "No alerts scheduled"
                                color: Palette.ink
                                font.family: Typeface.sans
                                font.pixelSize: Typeface.title3Size
                                font.weight: Font.DemiBold
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                        }
                        Footnote {
                            Layout.fillWidth: true
                            text: view.browse ? "Check your calendar connection and selected calendars in Settings."
                                              : "Choose an event from your calendars or add a meeting yourself."
                        }
                        DashboardButton {
                            objectName: "emptyAction"
                            text: view.browse ? "Calendar settings" : "Choose calendar events"
                            onClicked: view.browse ? view.openSettings() : view.openCalendarEvents()
                        }
                    }
                }
            }
        }

        // The schedule, one card per day.
        delegate: Item {
            id: day

            required property string title
            required property string dateLabel
            required property var meetings

            width: list.width
            implicitHeight: dayColumn.implicitHeight

            ColumnLayout {
                id: dayColumn

                x: list.pageX
                width: list.pageWidth
                spacing: 10

                RowLayout {
                    spacing: 8
                    Accessible.role: Accessible.Heading
                    Accessible.name: day.title + ", " + day.dateLabel

                    Text {
                        objectName: "dayTitle"
                        text: day.title
                        color: Palette.ink
                        font: Typeface.heading
                    }
                    Text {
                        Layout.alignment: Qt.AlignBaseline
                        text: day.dateLabel
                        color: Palette.inkSecondary
                        font.family: Typeface.sans
                        font.pixelSize: Typeface.calloutSize
                    }
                }
                Card {
                    Layout.fillWidth: true
                    padding: 0

                    Column {
                        width: parent.width

                        Repeater {
                            model: day.meetings

                            MeetingRow {
                                required property int index

                                width: parent.width
                                now: agenda.now
                                divider: index < day.meetings.count - 1
                            }
                        }
                    }
                }
            }
        }
    }
}
