#pragma once

#include "core/clock.h"

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What the takeover view needs from outside itself: the time, a way to open the join link, and
// whether the desktop asks for reduced motion. Tests hand in a fixed clock and a recording opener.
class TakeoverEnvironment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the host of the takeover view")
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    // Asks the system to open a link; true when the system accepted it.
    using UrlOpener = std::function<bool(const QUrl&)>;

    // The clock must outlive the environment.
    TakeoverEnvironment(const Clock& clock, UrlOpener openURL, bool reduceMotion,
                        QObject* parent = nullptr);

    // The desktop's default handler for links (QDesktopServices).
    static UrlOpener systemOpener();

    Q_INVOKABLE double now() const { return m_clock.now(); }
    // The meeting's link when it is safe to open, else an empty URL. Takes the "joinURL" value of
    // a meeting as QML sees it: text, or nothing.
    Q_INVOKABLE QUrl safeJoinURL(const QVariant& link) const;
    // Opens the meeting's link if it is safe; true when the system accepted it.
    Q_INVOKABLE bool openJoinURL(const QVariant& link) const;
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);

Q_SIGNALS:
    void reduceMotionChanged();

private:
    const Clock& m_clock;
    UrlOpener m_openURL;
    bool m_reduceMotion;
};
