#include "app/alert/takeover_view.h"

#include "app/alert/takeover_environment.h"
#include "app/alert/takeover_meeting.h"

#include <QQmlEngine>

QUrl TakeoverView::source() {
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Hourward/Alert/TakeoverView.qml"));
}

QVariantMap TakeoverView::properties(const Meeting& meeting, TakeoverEnvironment& environment) {
    // The host owns the environment: without this, the garbage collector of the QML engine may
    // take a parentless object handed to its views for its own and delete it, leaving every
    // view that reads it with null (and the host with a dangling pointer).
    QQmlEngine::setObjectOwnership(&environment, QQmlEngine::CppOwnership);
    return {
        {QStringLiteral("event"), QVariant::fromValue(TakeoverMeeting(meeting))},
        {QStringLiteral("environment"), QVariant::fromValue(&environment)},
    };
}
