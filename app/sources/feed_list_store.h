#pragma once

#include "app/keyring/secrets.h"
#include "core/result.h"

#include <QCoroTask>
#include <QString>

#include <memory>

// Where the list of calendar feeds is kept: one secret item, as a feed's address is as good as a
// password. Read the three ways every item is (a value, no item, or no answer: the last list is
// kept and the keyring asked again). Replaced in tests by a list in memory.
class FeedListStore {
public:
    virtual ~FeedListStore() = default;

    // A fresh answer, without holding up the caller's thread.
    virtual QCoro::Task<SecretAnswer> read() = 0;
    // Replaces the stored list; saves finish in the order they were made.
    virtual QCoro::Task<Result<Done, SecretError>> write(QString list) = 0;

    // The keyring item "calendar-feeds".
    [[nodiscard]] static std::unique_ptr<FeedListStore> keyring();
    // A list in memory, starting as `stored` (absent: no item).
    [[nodiscard]] static std::unique_ptr<FeedListStore>
    inMemory(SecretAnswer stored = SecretAnswer::none());

    static const QString account;
};
