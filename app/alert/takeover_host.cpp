/*
 * Makes the QML engine on first use and keeps it, while reduced motion is asked again at each
 * prepare() and written to the one environment the views share.
 */
#include "app/alert/takeover_host.h"

#include "app/ui/desktop_appearance.h"

#include <QQmlEngine>

TakeoverHost::TakeoverHost(const Clock& clock, TakeoverEnvironment::UrlOpener openURL,
                           std::function<bool()> reduceMotion, QUrl viewSource)
    : m_reduceMotion(std::move(reduceMotion)), m_viewSource(std::move(viewSource)),
      m_environment(std::make_unique<TakeoverEnvironment>(clock, std::move(openURL), false)) {
    // Calling an empty std::function throws, so prepare() relies on this default.
    if (!m_reduceMotion)
        m_reduceMotion = [] {
            return DesktopAppearance::instance().reduceMotion();
        };
}

TakeoverHost::~TakeoverHost() = default;

QQmlEngine& TakeoverHost::prepare() {
    if (!m_engine)
        m_engine = std::make_unique<QQmlEngine>();
    m_environment->setReduceMotion(m_reduceMotion());
    return *m_engine;
}
