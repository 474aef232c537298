#pragma once

#include "core/meeting.h"

#include <QMap>
#include <QString>

// What a Pushover message says, before the credentials are added.
namespace PushoverMessage {

// The fields of a meeting alert (emergency priority, repeated every 30 seconds until
// acknowledged, for at most ten minutes, tagged with the meeting's id) or of a test message
// (high priority), each with the join link when it is a safe https link.
[[nodiscard]] QMap<QString, QString> fields(const Meeting& meeting, bool test, double now);

// Whole seconds from `now` until `start`, truncated toward zero, never negative.
[[nodiscard]] qint64 secondsUntil(double start, double now);

// The first `count` user-perceived characters of `text` (a character may be several code
// units), so no character is cut in half.
[[nodiscard]] QString firstCharacters(const QString& text, qsizetype count);

// The number of user-perceived characters in `text`.
[[nodiscard]] qsizetype characterCount(const QString& text);

} // namespace PushoverMessage
