#pragma once

#include "app/keyring/secrets.h"
#include "core/result.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

// The keyring's answers kept in memory, and the ways to ask it that never hold up the caller's
// thread: the questions run on threads of the keyring's own (writes one at a time, in order).
// A keyring that is locked, prompting or stuck then delays only those who wait for its answer.
// A failed read never replaces what was known: the last good answer stays, and the keyring is
// asked again a few seconds later. A read that began before a save never replaces what it saved.
namespace SecretCache {

// The last good text for `account` in this process ("" when the keyring said there is no such
// item); absent when the keyring never answered for it. An answer older than a minute, or a
// failed latest read, is still given, and a fresh one is asked for behind it.
[[nodiscard]] std::optional<QString> recall(const QString& account);

// Whether the latest read of `account` failed (the keyring was locked, absent or silent).
[[nodiscard]] bool unreadable(const QString& account);

// Asks the keyring for `account` in the background, unless a question for it is under way.
void refresh(const QString& account);

// What the keyring said for `account` within the last minute; when it said nothing good that
// recent, asks it and answers (and remembers) what it says.
QCoro::Task<SecretAnswer> current(QString account);

// Stores `value` for `account`; remembered once the keyring took it.
QCoro::Task<Result<Done, SecretError>> write(QString account, QString value);

// The same, waiting on the caller's thread.
[[nodiscard]] Result<Done, SecretError> writeNow(const QString& account, const QString& value);

// Waits at most `limit` for the writes handed over so far, and the reads under way, to finish;
// false when some did not. Called before the process ends: a keyring call still running while the
// libraries' statics are torn down crashes it.
bool flush(std::chrono::milliseconds limit);

// How long the keyring's idle threads are kept before they end (tests shorten it to churn them).
void setIdleThreadExpiry(std::chrono::milliseconds expiry);

} // namespace SecretCache
