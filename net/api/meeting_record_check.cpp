/*
 * Checks a decoded meeting field by field and gives the first problem as text that starts with the
 * field's name, so a caller can put the record's position in front of it.
 */
#include "net/api/meeting_record_check.h"

#include "core/new_meeting_rule.h"

#include <cmath>

namespace MeetingRecordCheck {

bool validId(const QString& id) {
    if (id.size() != 64)
        return false;
    for (const QChar c : id) {
        // Explicit ranges refuse uppercase letters and the digits of other scripts, which a
        // general digit test would let through.
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

std::optional<QString> problem(const Meeting& meeting) {
    if (!validId(meeting.id))
        return QStringLiteral("id: expected 64 lowercase hexadecimal digits");
    // This has to come before the comparison below: NaN compares false with everything, so it
    // would pass as an end not before the start.
    if (!std::isfinite(meeting.start) || !std::isfinite(meeting.end))
        return QStringLiteral("start, end: expected finite times");
    // A meeting of zero length is accepted.
    if (meeting.end < meeting.start)
        return QStringLiteral("end: before the start");
    if (NewMeetingRule::perceivedLength(meeting.title) > NewMeetingRule::maxTitleLength)
        return QStringLiteral("title: longer than %1 characters")
            .arg(NewMeetingRule::maxTitleLength);
    if (meeting.joinURL) {
        if (meeting.joinURL->size() > NewMeetingRule::maxLinkLength)
            return QStringLiteral("joinURL: longer than %1 characters")
                .arg(NewMeetingRule::maxLinkLength);
        if (!Meeting::safeJoinURL(meeting.joinURL))
            return QStringLiteral("joinURL: not a link that may be opened");
    }
    return std::nullopt;
}

} // namespace MeetingRecordCheck
