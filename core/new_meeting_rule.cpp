/*
 * Judges the typed fields of a new meeting in turn, stopping at the first that fails; lengths
 * count graphemes, and a link must pass Meeting::safeJoinURL.
 */
#include "core/new_meeting_rule.h"

#include "core/meeting.h"

#include <QTextBoundaryFinder>

#include <limits>

namespace NewMeetingRule {

qsizetype perceivedLength(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool linkRejected(const QString& link) {
    return !link.isEmpty() && !Meeting::safeJoinURL(link);
}

bool accepts(const QString& title, double start, qint64 durationMinutes, const QString& link,
             double now) {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || perceivedLength(trimmed) > maxTitleLength)
        return false;
    // Stated as what must hold and then negated, so a NaN start is refused too.
    if (!(start > now && start <= now + latestStart))
        return false;
    // The upper bound keeps the length in seconds, durationMinutes * 60, within qint64.
    if (durationMinutes < 1 || durationMinutes > std::numeric_limits<qint64>::max() / 60)
        return false;
    if (link.isEmpty())
        return true;
    return perceivedLength(link) <= maxLinkLength && !linkRejected(link);
}

} // namespace NewMeetingRule
