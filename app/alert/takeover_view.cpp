/*
 * Names the view's QML resource and packs its initial properties. The environment goes in as a
 * pointer, so it must outlive the view.
 */
#include "app/alert/takeover_view.h"

#include "app/alert/takeover_environment.h"

QUrl TakeoverView::source() {
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Hourward/Alert/TakeoverView.qml"));
}

QVariantMap TakeoverView::properties(const Meeting& meeting, TakeoverEnvironment& environment) {
    return {
        {QStringLiteral("event"), meeting.toJson().toVariantMap()},
        {QStringLiteral("environment"), QVariant::fromValue(&environment)},
    };
}
