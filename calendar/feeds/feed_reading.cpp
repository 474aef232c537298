#include "calendar/feeds/feed_reading.h"

#include "calendar/calendar_ics_reader.h"
#include "calendar/calendar_meeting_rules.h"

#include <QFile>

namespace FeedReading {

Read read(const QString& path, double from, double to, const QStringList& userAddresses,
          qint64 maxBytes) {
    Read result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return result;
    // Events without a UID get one from the copy's path: stable while the feed keeps its address.
    const CalendarIcsReader::File text{file.readAll(), path};
    const CalendarIcsReader::ParsedFile parsed(text);
    const QStringList uids = parsed.uids();
    result.readable = true;
    result.events = int(uids.size());
    result.meetings = CalendarMeetingRules::uniqueByStart(CalendarMeetingRules::meetingsOf(
        CalendarIcsReader::occurrences({&parsed}, from, to, userAddresses), from));
    return result;
}

} // namespace FeedReading
