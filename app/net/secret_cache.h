#pragma once

#include "app/net/secrets.h"
#include "core/result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The keyring's answers kept in memory, and the ways to ask it that never hold up the caller's
// thread: the questions run on threads of the keyring's own (writes one at a time, in order).
// A keyring that is locked, prompting or stuck then delays only those who wait for its answer.
namespace SecretCache {

// The keyring's last answer for `account` in this process: its text, or "" when it had none or
// did not answer in time. Absent when it was never asked. An answer older than a minute is still
// given, and a fresh one is asked for behind it.
[[nodiscard]] std::optional<QString> recall(const QString& account);

// Asks the keyring for `account` in the background, unless a question for it is under way.
void refresh(const QString& account);

// What the keyring said for `account` within the last minute; when it said nothing that recent,
// asks it and answers (and remembers) what it says.
QCoro::Task<QString> current(QString account);

// Stores `value` for `account`; remembered once the keyring took it.
QCoro::Task<Result<Done, SecretError>> write(QString account, QString value);

// The same, waiting on the caller's thread.
[[nodiscard]] Result<Done, SecretError> writeNow(const QString& account, const QString& value);

} // namespace SecretCache
