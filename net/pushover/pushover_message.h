#pragma once

#include "core/meeting.h"

#include <QMap>
#include <QString>

// What a Pushover message says, before the credentials are added.
namespace PushoverMessage {

// What the service accepts, in characters (Unicode code points): longer values, or a blank
// message, make it refuse the whole message.
inline constexpr qsizetype maxTitle = 250;
inline constexpr qsizetype maxMessage = 1024;
inline constexpr qsizetype maxURL = 512;
inline constexpr qsizetype maxURLTitle = 100;

// The fields of a meeting alert (emergency priority, repeated every 30 seconds until
// acknowledged, for at most ten minutes, tagged with the meeting's id) or of a test message
// (high priority), each with the join link when it is a safe https link. Every value is within
// the service's limits (see `withinLimits`).
[[nodiscard]] QMap<QString, QString> fields(const Meeting& meeting, bool test, double now);

// How the message names the meeting: its title, or, when the title is blank, "Meeting" and the
// start time of day in the user's short time format (the service refuses a blank message).
[[nodiscard]] QString meetingName(const Meeting& meeting);

// `fields` cut to what the service accepts: title, message and link title shortened to their
// limits (see `withinCharacters`); a link too long to send left out together with its title.
[[nodiscard]] QMap<QString, QString> withinLimits(QMap<QString, QString> fields);

// `text` shortened to at most `limit` code points, ending on a whole user-perceived character
// where one fits and never inside a surrogate pair.
[[nodiscard]] QString withinCharacters(const QString& text, qsizetype limit);

// Whole seconds from `now` until `start`, truncated toward zero, never negative.
[[nodiscard]] qint64 secondsUntil(double start, double now);

// The first `count` user-perceived characters of `text` (a character may be several code
// units), so no character is cut in half.
[[nodiscard]] QString firstCharacters(const QString& text, qsizetype count);

// The number of user-perceived characters in `text`.
[[nodiscard]] qsizetype characterCount(const QString& text);

// The number of Unicode code points in `text` (a surrogate pair is one).
[[nodiscard]] qsizetype codePointCount(const QString& text);

} // namespace PushoverMessage
