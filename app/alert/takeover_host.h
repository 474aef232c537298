#pragma once

#include "app/alert/takeover_environment.h"
#include "core/clock.h"

#include <QUrl>

#include <functional>
#include <memory>

class QQmlEngine;

// What every kind of alert panel needs to build the takeover view: the QML engine, made at the
// first alert and kept; the environment the view reads (the clock, the link opener, reduced
// motion); and where the view comes from. Views use the engine and the environment, so panels
// that may outlive a close keep their host alive until they are gone.
class TakeoverHost {
public:
    // Without `reduceMotion`, the desktop's own setting is read at every alert.
    TakeoverHost(const Clock& clock, TakeoverEnvironment::UrlOpener openURL,
                 std::function<bool()> reduceMotion, QUrl viewSource);
    ~TakeoverHost();
    TakeoverHost(const TakeoverHost&) = delete;
    TakeoverHost& operator=(const TakeoverHost&) = delete;

    // Before an alert's view is made: the engine, the environment following reduced motion as
    // the desktop has it now.
    [[nodiscard]] QQmlEngine& prepare();
    [[nodiscard]] TakeoverEnvironment& environment() { return *m_environment; }
    [[nodiscard]] const QUrl& viewSource() const { return m_viewSource; }

private:
    std::function<bool()> m_reduceMotion;
    QUrl m_viewSource;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<TakeoverEnvironment> m_environment;
};
