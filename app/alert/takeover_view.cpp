#include "app/alert/takeover_view.h"

#include "app/alert/takeover_environment.h"
#include "app/alert/takeover_meeting.h"

QUrl TakeoverView::source() {
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Hourward/Alert/TakeoverView.qml"));
}

QVariantMap TakeoverView::properties(const Meeting& meeting, TakeoverEnvironment& environment) {
    return {
        {QStringLiteral("event"), QVariant::fromValue(TakeoverMeeting(meeting))},
        {QStringLiteral("environment"), QVariant::fromValue(&environment)},
    };
}
