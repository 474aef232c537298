import Hourward.Dashboard
import Hourward.Model
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// Whether the calendars are being read: the source status, the last good read, and the ways to
// connect a source when none is. Fantastical is named only where it was ever set up.
Card {
    id: health

    // Calendars that can be read but hold nothing are no success: the card says where it looked.
    readonly property bool noneFound: AppModel.calendarAccess && AppModel.calendarCount === 0
                                      && !AppModel.fantasticalConnected
    readonly property bool healthy: AppModel.fantasticalConnected
                                    || (AppModel.calendarAccess && AppModel.calendarCount > 0)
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
                    objectName: "sourceStatus"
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
                    visible: !AppModel.fantasticalConnected && AppModel.fantasticalSetUp
                    small: true
                    text: "Connect Fantastical folder"
                    onClicked: DesktopActions.connectFantasticalFolder(AppModel)
                }
                Footnote {
                    objectName: "waysToAdd"
                    Layout.fillWidth: true
                    visible: health.noneFound
                    text: "Add a calendar folder or a calendar’s address in Settings, or add an account to your desktop’s calendars: GNOME Online Accounts or Evolution (the data server), or KDE’s Akonadi."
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
                    visible: !health.noneFound
                    text: AppModel.lastSuccessfulRead === undefined
                          ? "The displayed schedule may be a saved server copy. A successful read is needed for new changes."
                          : AgendaText.lastRead(AppModel.fantasticalConnected, AppModel.lastSuccessfulRead,
                                                AppModel.calendarCount, AppModel.freshCalendarEventCount)
                }
                Footnote {
                    Layout.fillWidth: true
                    visible: AppModel.lastSuccessfulRead !== undefined && !AppModel.fantasticalConnected
                             && AppModel.fantasticalSetUp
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
                visible: !AppModel.calendarAccess
                kind: DashboardButton.Prominent
                small: true
                text: "Connect calendars"
                onClicked: AppModel.requestConnectCalendar()
            }
            DashboardButton {
                objectName: "addCalendarFolder"
                visible: AppModel.calendarAccess
                kind: DashboardButton.Prominent
                small: true
                text: "Add calendar folder…"
                onClicked: DesktopActions.addCalendarFolder(AppModel)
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
