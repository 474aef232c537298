/*
 * Turns occurrences into meetings in two independent steps. The first filters and converts,
 * keeping the input order and any repeated ids; the second drops repeated ids and puts the rest in
 * time order.
 */
#include "calendar/calendar_meeting_rules.h"

#include "core/meeting_source.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

const QString kDefaultTitle = QStringLiteral("Meeting");

// The address field comes first, then the location, then the notes, one per line so that the end
// of one cannot run into the start of the next. With none of them the text is empty.
QString linkText(const CalendarOccurrence& occurrence) {
    QStringList parts;
    for (const auto& part : {occurrence.url, occurrence.location, occurrence.notes}) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    return parts.join(QLatin1Char('\n'));
}

} // namespace

namespace CalendarMeetingRules {

QList<Meeting> meetingsOf(const QList<CalendarOccurrence>& occurrences, double from) {
    QList<Meeting> meetings;
    for (const CalendarOccurrence& occurrence : occurrences) {
        // Judged by the start alone: with `from` at 1000, an occurrence from 990 to 1100 is
        // dropped although still running, while one starting at exactly 1000 stays.
        if (occurrence.allDay || occurrence.cancelled || occurrence.start < from ||
            occurrence.end <= occurrence.start || occurrence.declinedByUser)
            continue;
        const std::optional<QString> id = Meeting::identity(occurrence.uid, occurrence.start);
        if (!id)
            continue;
        Meeting meeting;
        meeting.id = *id;
        // Only an absent title gets the default; an empty one stays empty.
        meeting.title = occurrence.title.value_or(kDefaultTitle);
        meeting.start = occurrence.start;
        meeting.end = occurrence.end;
        meeting.joinURL = Meeting::findJoinURL(linkText(occurrence));
        meeting.source = MeetingSource::mac;
        meetings.append(std::move(meeting));
    }
    return meetings;
}

QList<Meeting> uniqueByStart(QList<Meeting> meetings) {
    QSet<QString> produced;
    QList<Meeting> unique;
    unique.reserve(meetings.size());
    for (Meeting& meeting : meetings) {
        if (produced.contains(meeting.id))
            continue;
        // The id must be recorded before the meeting is moved from.
        produced.insert(meeting.id);
        unique.append(std::move(meeting));
    }
    const auto earlier = [](const Meeting& a, const Meeting& b) {
        return a.start < b.start;
    };
    // Most lists come sorted already (a calendar's cached answer, the merge of one store's): the
    // check costs a comparison per meeting, the sort moves every one of them.
    if (!std::is_sorted(unique.cbegin(), unique.cend(), earlier))
        std::stable_sort(unique.begin(), unique.end(), earlier);
    return unique;
}

} // namespace CalendarMeetingRules
