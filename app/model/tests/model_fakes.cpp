/*
 * Scripted answers of the in-memory fakes. Each call counts or records itself, then a flag the
 * test set decides whether it waits, fails or succeeds. Secrets and panels keep that state in
 * shared objects, so the test can still read and change it once the fakes belong to the model.
 */
#include "model_fakes.h"

#include <QCoroSignal>
#include <QCoroTimer>

QCoro::Task<FantasticalReader::ReadResult> FakeFantastical::read(QStringList excluded) {
    ++reads;
    lastExcluded = excluded;
    Q_EMIT readStarted();
    while (held)
        co_await qCoro(this, &FakeFantastical::released);
    // Built here rather than converted on return: QCoro moves from a returned value of another
    // type, which would empty the test's own snapshot.
    if (snapshot)
        co_return FantasticalReader::ReadResult(*snapshot);
    co_return FantasticalReader::ReadResult(failure);
}

void FakeFantastical::release() {
    // Cleared before the signal, because a woken read tests held again and would otherwise go back
    // to waiting.
    held = false;
    Q_EMIT released();
}

Result<Done, SecretError> FakeSecrets::set(const QString& account, const QString& value) {
    ++m_values->writes;
    if (m_values->refuseWrites || m_values->unreadable)
        return SecretError::writeFailed;
    m_values->values.insert(account, value);
    return Done{};
}

QCoro::Task<SecretAnswer> FakeSecrets::read(QString account) {
    // The coroutine holds its own reference, so a read still waiting does not reach through this
    // store after it is gone.
    const std::shared_ptr<SecretValues> values = m_values;
    while (values->holdReads)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    if (values->unreadable)
        co_return SecretAnswer::unknown();
    const auto found = values->values.constFind(account);
    co_return found == values->values.cend() ? SecretAnswer::none() : SecretAnswer::of(*found);
}

bool FakePanels::open(const Meeting& meeting, std::function<void()> acknowledge,
                      SnoozeAction snooze) {
    if (m_log->refuse)
        return false;
    ++m_log->opens;
    m_log->open = meeting;
    m_log->acknowledge = std::move(acknowledge);
    m_log->snooze = std::move(snooze);
    return true;
}

void FakePanels::closeAll() {
    ++m_log->closes;
    m_log->open.reset();
}
