/*
 * Gives the view its link handling and its reduced motion flag. Links from QML pass through
 * Meeting::safeJoinURL before the opener sees them, and an empty URL stands for a refused one.
 */
#include "app/alert/takeover_environment.h"

#include "core/meeting.h"

#include <QDesktopServices>

TakeoverEnvironment::TakeoverEnvironment(const Clock& clock, UrlOpener openURL, bool reduceMotion,
                                         QObject* parent)
    : QObject(parent), m_clock(clock), m_openURL(std::move(openURL)), m_reduceMotion(reduceMotion) {
}

TakeoverEnvironment::UrlOpener TakeoverEnvironment::systemOpener() {
    return [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
}

QUrl TakeoverEnvironment::safeJoinURL(const QVariant& link) const {
    // Null or undefined from QML is no string and ends here.
    if (link.typeId() != QMetaType::QString)
        return {};
    return Meeting::safeJoinURL(link.toString()).value_or(QUrl());
}

bool TakeoverEnvironment::openJoinURL(const QVariant& link) const {
    // The safety rule is applied here, where the link leaves the application, whatever QML asks.
    const QUrl url = safeJoinURL(link);
    // A missing opener gives false instead of throwing.
    return !url.isEmpty() && m_openURL && m_openURL(url);
}

void TakeoverEnvironment::setReduceMotion(bool reduceMotion) {
    // An unchanged value emits nothing, so QML bindings are not evaluated again.
    if (reduceMotion == m_reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    Q_EMIT reduceMotionChanged();
}
