import Hourward.Dashboard
import Hourward.Model
import QtQuick

// Join (when the meeting has a safe link) and "I’m ready" (when it is scheduled and starts within
// ten minutes). Both acknowledge through the model; joining only when the desktop opened the link.
Row {
    id: actions

    property string meetingId
    property string meetingTitle
    property string joinURL
    property real start
    property bool scheduled
    property real now

    readonly property bool canJoin: AgendaText.safeJoinURL(joinURL).toString().length > 0
    readonly property bool canBeReady: AgendaText.offersReady(scheduled, start, now)

    spacing: 8
    visible: canJoin || canBeReady

    DashboardButton {
        objectName: "join"
        visible: actions.canJoin
        kind: DashboardButton.Prominent
        small: true
        systemImage: "video"
        text: "Join"
        accessibleName: "Join " + actions.meetingTitle
        onClicked: DesktopActions.join(AppModel, actions.meetingId, actions.joinURL, actions.start)
    }
    DashboardButton {
        objectName: "ready"
        visible: actions.canBeReady
        small: true
        text: "I’m ready"
        accessibleName: "I’m ready for " + actions.meetingTitle
        onClicked: AppModel.requestAcknowledge(actions.meetingId)
    }
}
