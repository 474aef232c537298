import Hourward.Dashboard
import Hourward.Model
import Hourward.Ui
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// The dashboard's sections, the number of meetings that may still alert, and the delivery panel.
Rectangle {
    id: sidebar

    // The selected section; the dashboard binds it both ways.
    property int selection: Dashboard.Agenda
    signal selected(int section)

    readonly property var sections: [
        { section: Dashboard.Agenda, title: "Alert schedule", symbol: "bell.badge" },
        { section: Dashboard.Calendars, title: "Calendar events", symbol: "calendar" },
        { section: Dashboard.Settings, title: "Settings", symbol: "gearshape" }
    ]

    color: Qt.rgba(Palette.surface.r, Palette.surface.g, Palette.surface.b, 0.5)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 6

        Eyebrow {
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: 12
            text: "Your meetings"
        }
        Repeater {
            model: sidebar.sections

            T.Button {
                id: entry

                required property var modelData
                readonly property bool current: sidebar.selection === modelData.section
                readonly property color tint: current ? Palette.accent : Palette.inkSecondary

                objectName: "section" + modelData.section
                Layout.fillWidth: true
                implicitHeight: row.implicitHeight + 20
                padding: 10
                focusPolicy: Qt.StrongFocus
                checkable: false
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.title
                Accessible.selected: current
                Accessible.selectable: true
                onClicked: sidebar.selected(modelData.section)

                contentItem: RowLayout {
                    id: row

                    spacing: 0

                    Item {
                        implicitWidth: 20
                        implicitHeight: 16

                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            name: entry.modelData.symbol
                            color: entry.tint
                            size: 15
                        }
                    }
                    Text {
                        Layout.leftMargin: 6
                        Layout.fillWidth: true
                        text: entry.modelData.title
                        color: entry.tint
                        font.family: Typeface.sans
                        font.pixelSize: Typeface.calloutSize
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "scheduledCount"
                        visible: entry.modelData.section === Dashboard.Agenda
                        text: AppModel.scheduledCount
                        color: entry.tint
                        font.family: Typeface.sans
                        font.pixelSize: Typeface.captionSize
                    }
                }
                background: Rectangle {
                    radius: 8
                    color: entry.current ? Qt.rgba(Palette.accent.r, Palette.accent.g, Palette.accent.b, 0.12)
                                         : entry.hovered ? Qt.rgba(Palette.ink.r, Palette.ink.g, Palette.ink.b, 0.04)
                                         : "transparent"
                    border.width: entry.visualFocus ? 2 : 0
                    border.color: Qt.rgba(Palette.accent.r, Palette.accent.g, Palette.accent.b, 0.6)
                }
            }
        }
        Item {
            Layout.fillHeight: true
        }
        ProtectionPanel {
            Layout.fillWidth: true
        }
    }
}
