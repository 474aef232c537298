import Hourward.Dashboard
import Hourward.Model
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// Whether the calendars are being read: the Fantastical status, the last good read, and the ways
// to connect a source when neither is.
Card {
    id: health

    readonly property bool healthy: AppModel.fantasticalConnected || AppModel.calendarAccess
    signal openSettings()

    padding: 14
    Accessible.role: Accessible.Grouping
    Accessible.name: "Calendar sources"

    ColumnLayout {
        width: health.availableWidth
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            SymbolImage {
                objectName: "healthSymbol"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                name: health.healthy ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                color: health.healthy ? Palette.good : Palette.caution
                size: 16
                Accessible.ignored: true
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 4

                Text {
                    Layout.fillWidth: true
                    text: AppModel.fantasticalStatus
                    color: Palette.ink
                    font.family: Typeface.sans
                    font.pixelSize: Typeface.calloutSize
                    font.weight: Font.Medium
                    wrapMode: Text.Wrap
                }
                DashboardButton {
                    objectName: "connectFolder"
                    visible: !AppModel.fantasticalConnected
                    small: true
                    text: "Connect Fantastical folder"
                    onClicked: DesktopActions.connectFantasticalFolder(AppModel)
                }
                Footnote {
                    objectName: "calendarHealth"
                    Layout.fillWidth: true
                    visible: AppModel.calendarHealth !== ""
                    text: AppModel.calendarHealth
                    color: Palette.caution
                }
                Footnote {
                    objectName: "lastRead"
                    Layout.fillWidth: true
                    text: AppModel.lastSuccessfulRead === undefined
                          ? "The displayed schedule may be a saved server copy. A successful read is needed for new changes."
                          : AgendaText.lastRead(AppModel.fantasticalConnected, AppModel.lastSuccessfulRead,
                                                AppModel.calendarCount, AppModel.freshCalendarEventCount)
                }
                Footnote {
                    Layout.fillWidth: true
                    visible: AppModel.lastSuccessfulRead !== undefined && !AppModel.fantasticalConnected
                    text: "The Fantastical meetings below are from the saved schedule; new changes need Fantastical folder access."
                }
            }
            DashboardButton {
                objectName: "healthSettings"
                Layout.alignment: Qt.AlignTop
                small: true
                text: "Settings"
                onClicked: health.openSettings()
            }
        }
        RowLayout {
            objectName: "connectRow"
            visible: !health.healthy
            spacing: 10

            DashboardButton {
                objectName: "connectCalendars"
                kind: DashboardButton.Prominent
                small: true
                text: "Connect calendars"
                onClicked: AppModel.requestConnectCalendar()
            }
            DashboardButton {
                objectName: "retry"
                small: true
                text: "Retry"
                enabled: !RefreshActivity.shown
                onClicked: AppModel.requestRefresh()
            }
        }
    }
}
