#include "app/shell/update_timers.h"

#include <QTimer>

#include <utility>

namespace {

class QtUpdateTimer final : public UpdateTimer {
public:
    QtUpdateTimer(std::chrono::milliseconds interval, std::function<void()> fire)
        : m_timer(new QTimer) {
        m_timer->setInterval(interval);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(fire));
        m_timer->start();
    }

    // The owner may drop the timer from inside its own timeout, so the QTimer goes only once
    // control is back in the event loop.
    ~QtUpdateTimer() override {
        m_timer->stop();
        m_timer->deleteLater();
    }

    QtUpdateTimer(const QtUpdateTimer&) = delete;
    QtUpdateTimer& operator=(const QtUpdateTimer&) = delete;

private:
    QTimer* m_timer;
};

} // namespace

std::unique_ptr<UpdateTimer> QtUpdateTimers::repeat(std::chrono::milliseconds interval,
                                                    std::function<void()> fire) {
    return std::make_unique<QtUpdateTimer>(interval, std::move(fire));
}
