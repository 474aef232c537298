/*
 * Keeps keyring answers in one mutex-guarded table shared by callers and pool threads. `recall`
 * answers from the table at once and starts a `refresh` when the entry is old, while `current`
 * waits for a new answer unless the entry is fresh. Both run `ask` on the reader pool, and
 * successful writes update the same table. The mutex is held only for table access, not during a
 * keyring call.
 */
#include "app/net/secret_cache.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// After this, an answer is still used but asked for again behind the caller's back: another
// program (the command line) may have changed the item.
constexpr auto kFresh = 60s;
// Reads of different accounts run side by side, so that one slow answer does not hold the others.
constexpr int kReaders = 4;

struct Answer {
    QString value;
    QDeadlineTimer freshUntil;
};

struct Memory {
    QMutex lock;
    QHash<QString, Answer> answers;
    // Accounts with a question under way; `refresh` starts no second one for them.
    QSet<QString> asking;
};

Memory& memory() {
    static Memory shared;
    return shared;
}

QThreadPool& readers() {
    static QThreadPool* const pool = [] {
        // Never deleted: the destructor of QThreadPool waits for running tasks, so destroying it
        // at exit could wait on a slow keyring.
        auto* made = new QThreadPool;
        made->setMaxThreadCount(kReaders);
        return made;
    }();
    return *pool;
}

QThreadPool& writer() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        // One thread makes queued writes run in the order they were started, so the later of two
        // values for an account is stored last.
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

void remember(const QString& account, const QString& value) {
    Memory& shared = memory();
    const QMutexLocker locked(&shared.lock);
    shared.answers.insert(account, {value, QDeadlineTimer(kFresh)});
}

QString ask(const QString& account) {
    QString value = Secrets::get(account);
    // An empty answer is remembered too, so a failed read counts as fresh for 60 seconds. The
    // account leaves `asking` only after this, so a `refresh` in between starts no duplicate
    // question.
    remember(account, value);
    Memory& shared = memory();
    const QMutexLocker locked(&shared.lock);
    shared.asking.remove(account);
    return value;
}

} // namespace

namespace SecretCache {

std::optional<QString> recall(const QString& account) {
    std::optional<QString> known;
    {
        Memory& shared = memory();
        const QMutexLocker locked(&shared.lock);
        const auto found = shared.answers.constFind(account);
        if (found == shared.answers.cend())
            return std::nullopt;
        known = found->value;
        if (!found->freshUntil.hasExpired())
            return known;
    }
    // Called after the lock is released, since `refresh` takes the same non-recursive mutex. An
    // answer 70 seconds old is thus returned now and replaced later.
    refresh(account);
    return known;
}

void refresh(const QString& account) {
    {
        Memory& shared = memory();
        const QMutexLocker locked(&shared.lock);
        if (shared.asking.contains(account))
            return;
        shared.asking.insert(account);
    }
    readers().start([account] { ask(account); });
}

// `account` is taken by value because the coroutine may outlive the caller's string while
// suspended.
QCoro::Task<QString> current(QString account) {
    {
        Memory& shared = memory();
        const QMutexLocker locked(&shared.lock);
        const auto found = shared.answers.constFind(account);
        if (found != shared.answers.cend() && !found->freshUntil.hasExpired())
            co_return found->value;
        // Marks the account so that `refresh` stays quiet meanwhile. The block then ends,
        // releasing the mutex before the coroutine suspends.
        shared.asking.insert(account);
    }
    // Named rather than temporary: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<QString> asking = QtConcurrent::run(&readers(), [account] { return ask(account); });
    co_return co_await asking;
}

QCoro::Task<Result<Done, SecretError>> write(QString account, QString value) {
    QFuture<Result<Done, SecretError>> writing =
        QtConcurrent::run(&writer(), [account, value] { return writeNow(account, value); });
    co_return co_await writing;
}

Result<Done, SecretError> writeNow(const QString& account, const QString& value) {
    Result<Done, SecretError> written = Secrets::set(account, value);
    // A refused write leaves the previous answer in place.
    if (written)
        remember(account, value);
    return written;
}

} // namespace SecretCache
