#pragma once

#include "https_test_server.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// What Pushover checks in a message before accepting it, for test servers that stand in for the
// service: the credentials' form, a message that is not blank, the length limits counted in
// characters (code points), and the repetition of emergency messages.
namespace PushoverRules {

// A form body decoded as the service decodes it ("+" is a space, %XX are UTF-8 bytes).
[[nodiscard]] QHash<QString, QString> formFields(const QByteArray& body);

// Why the service would refuse this message; empty when it accepts it.
[[nodiscard]] QStringList problems(const QHash<QString, QString>& form);

// The service's answer to a refused message: the status (400 unless given) and
// {"status":0,"errors":[...]}.
[[nodiscard]] TestResponse refusal(const QStringList& errors, int status = 400);

} // namespace PushoverRules
