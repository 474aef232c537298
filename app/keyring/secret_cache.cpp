#include "app/keyring/secret_cache.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

using namespace std::chrono_literals;

// After this, an answer is still used but asked for again behind the caller's back: another
// program (the command line) may have changed the item.
constexpr auto kFresh = 60s;
// After a failed read the keyring is asked again this soon: the user may just have unlocked it.
constexpr auto kRetry = 5s;
// Reads of different accounts run side by side, so that one slow answer does not hold the others.
constexpr int kReaders = 4;

struct Entry {
    // The last answer that was a value or "no such item".
    std::optional<QString> good;
    bool unreadable = false;
    QDeadlineTimer freshUntil;
    // Counts the saves that finished, so that a read begun before one is not taken.
    quint64 saves = 0;
};

struct Memory {
    QMutex lock;
    QHash<QString, Entry> entries;
    QSet<QString> asking;
};

Memory& memory() {
    static Memory shared;
    return shared;
}

QThreadPool& readers() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(kReaders);
        return made;
    }();
    return *pool;
}

QThreadPool& writer() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

quint64 savesOf(const QString& account) {
    Memory& shared = memory();
    const QMutexLocker locked(&shared.lock);
    return shared.entries.value(account).saves;
}

// Reads `account` and takes the answer in, unless a save finished since the read began (then the
// saved value is the answer).
SecretAnswer ask(const QString& account) {
    const quint64 savesBefore = savesOf(account);
    SecretAnswer answer = Secrets::read(account);
    Memory& shared = memory();
    const QMutexLocker locked(&shared.lock);
    shared.asking.remove(account);
    Entry& entry = shared.entries[account];
    if (entry.saves != savesBefore)
        return entry.good ? SecretAnswer::of(*entry.good) : answer;
    if (answer.readable()) {
        entry.good = answer.text;
        entry.unreadable = false;
        entry.freshUntil.setRemainingTime(kFresh);
    } else {
        entry.unreadable = true;
        entry.freshUntil.setRemainingTime(kRetry);
    }
    return answer;
}

} // namespace

namespace SecretCache {

std::optional<QString> recall(const QString& account) {
    std::optional<QString> known;
    {
        Memory& shared = memory();
        const QMutexLocker locked(&shared.lock);
        const auto found = shared.entries.constFind(account);
        if (found != shared.entries.cend()) {
            known = found->good;
            if (!found->freshUntil.hasExpired())
                return known;
        }
    }
    refresh(account);
    return known;
}

bool unreadable(const QString& account) {
    Memory& shared = memory();
    const QMutexLocker locked(&shared.lock);
    return shared.entries.value(account).unreadable;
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

QCoro::Task<SecretAnswer> current(QString account) {
    {
        Memory& shared = memory();
        const QMutexLocker locked(&shared.lock);
        const auto found = shared.entries.constFind(account);
        if (found != shared.entries.cend() && found->good && !found->unreadable &&
            !found->freshUntil.hasExpired()) {
            co_return found->good->isEmpty() ? SecretAnswer::none()
                                             : SecretAnswer::of(*found->good);
        }
        shared.asking.insert(account);
    }
    // Named rather than temporary: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<SecretAnswer> asking =
        QtConcurrent::run(&readers(), [account] { return ask(account); });
    co_return co_await asking;
}

QCoro::Task<Result<Done, SecretError>> write(QString account, QString value) {
    QFuture<Result<Done, SecretError>> writing =
        QtConcurrent::run(&writer(), [account, value] { return writeNow(account, value); });
    co_return co_await writing;
}

Result<Done, SecretError> writeNow(const QString& account, const QString& value) {
    Result<Done, SecretError> written = Secrets::set(account, value);
    if (written) {
        Memory& shared = memory();
        const QMutexLocker locked(&shared.lock);
        Entry& entry = shared.entries[account];
        entry.good = value;
        entry.unreadable = false;
        entry.freshUntil.setRemainingTime(kFresh);
        ++entry.saves;
    }
    return written;
}

bool flush(std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    const bool written = writer().waitForDone(static_cast<int>(deadline.remainingTime()));
    return readers().waitForDone(static_cast<int>(deadline.remainingTime())) && written;
}

void setIdleThreadExpiry(std::chrono::milliseconds expiry) {
    readers().setExpiryTimeout(static_cast<int>(expiry.count()));
    writer().setExpiryTimeout(static_cast<int>(expiry.count()));
}

} // namespace SecretCache
