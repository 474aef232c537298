/*
 * Two stores behind one interface: one passes the feed list to and from SecretCache under a fixed
 * account name, the other keeps it in a member and finishes its tasks without suspending.
 */
#include "app/sources/feed_list_store.h"

#include "app/keyring/secret_cache.h"

// Names the stored item for reads and writes alike; with another value, lists already saved would
// not be found.
const QString FeedListStore::account = QStringLiteral("calendar-feeds");

namespace {

class KeyringFeedList final : public FeedListStore {
public:
    QCoro::Task<SecretAnswer> read() override { return SecretCache::current(account); }
    QCoro::Task<Result<Done, SecretError>> write(QString list) override {
        return SecretCache::write(account, std::move(list));
    }
};

class MemoryFeedList final : public FeedListStore {
public:
    explicit MemoryFeedList(SecretAnswer stored) : m_stored(std::move(stored)) {}
    QCoro::Task<SecretAnswer> read() override {
        // Answered as a copy: the task takes what it returns.
        SecretAnswer answer = m_stored;
        co_return answer;
    }
    QCoro::Task<Result<Done, SecretError>> write(QString list) override {
        // The next read returns this list, whatever answer the store started with.
        m_stored = SecretAnswer::of(std::move(list));
        co_return Done{};
    }

private:
    SecretAnswer m_stored;
};

} // namespace

std::unique_ptr<FeedListStore> FeedListStore::keyring() {
    return std::make_unique<KeyringFeedList>();
}

std::unique_ptr<FeedListStore> FeedListStore::inMemory(SecretAnswer stored) {
    return std::make_unique<MemoryFeedList>(std::move(stored));
}
