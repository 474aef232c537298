#pragma once

#include <QString>
#include <QtGlobal>

// What a meeting added by hand must be. The add-meeting sheet offers to save only what this
// accepts, and the model stores only what this accepts, so the two can never disagree.
namespace NewMeetingRule {

inline constexpr qsizetype maxTitleLength = 1000;
inline constexpr qsizetype maxLinkLength = 2000;
// How far ahead of `now` a meeting may start: 14 days.
inline constexpr double latestStart = 1'209'600;

// User-perceived characters: a letter with its combining marks, or an emoji sequence, is one.
[[nodiscard]] qsizetype perceivedLength(const QString& text);
// A link was typed and it is not one that may be opened.
[[nodiscard]] bool linkRejected(const QString& link);
// A title that is not blank and at most 1000 characters once trimmed (the model stores it
// trimmed), a start after `now` and at most 14 days ahead, a length of whole minutes whose end is
// still a time, and no link or a safe one of at most 2000 characters.
[[nodiscard]] bool accepts(const QString& title, double start, qint64 durationMinutes,
                           const QString& link, double now);

} // namespace NewMeetingRule
