/*
 * Polls the pending keyring saves after a quit request and calls the quit hook once none is left
 * or the deadline has passed.
 */
#include "app/shell/quit_after_keyring.h"

#include "app/model/model_texts.h"

#include <chrono>
#include <utility>

namespace {

using namespace std::chrono_literals;

constexpr auto kPoll = 200ms;
// Past the keyring's own limit for a save: a save still running then no longer counts.
constexpr auto kLongest = 40s;

} // namespace

QuitAfterKeyring::QuitAfterKeyring(Hooks hooks, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)) {
    m_poll.setInterval(kPoll);
    connect(&m_poll, &QTimer::timeout, this, &QuitAfterKeyring::check);
}

void QuitAfterKeyring::request() {
    const QStringList waiting = m_hooks.writesUnderWay();
    // A second request while waiting gives up the remaining saves; stopping the poll keeps check()
    // from quitting again.
    if (waiting.isEmpty() || m_waiting) {
        m_poll.stop();
        m_hooks.quit();
        return;
    }
    m_waiting = true;
    // A default-constructed QDeadlineTimer has already expired, so without this the first check()
    // would quit.
    m_giveUp.setRemainingTime(kLongest);
    m_hooks.tell(ModelTexts::quitWaitsForKeyring(waiting));
    m_poll.start();
}

void QuitAfterKeyring::check() {
    if (!m_hooks.writesUnderWay().isEmpty() && !m_giveUp.hasExpired())
        return;
    m_poll.stop();
    m_hooks.quit();
}
