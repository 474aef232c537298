/*
 * Builds iCalendar text in memory as test input, with every meeting placed relative to the `now`
 * or `start` passed in. The larger samples share one anchor, a whole hour about a day ahead, and
 * offset their events from it, so a test can work out each expected start by the same arithmetic.
 * Times are seconds since the epoch until they are formatted, either as UTC or as the wall time of
 * a zone. Text goes in unescaped, and every line ends in CRLF.
 */
#include "feed_samples.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace FeedSamples {

namespace {

constexpr double kDay = 86400;

// Wall time in `zone` as iCalendar writes a local time ("20270105T090000").
QByteArray wallIn(double seconds, const QByteArray& zone) {
    // The cast drops fractions of a second. The zone must be an IANA name here, even where the
    // feed prints another name for it.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone(zone));
    return at.toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

// The next whole hour at least a day after `now`: a start safely inside the reading window.
double tomorrowOnTheHour(double now) {
    // A `now` of exactly 12:00:00 gives 12:00 the next day, and 12:00:01 gives 13:00, so the
    // result lies from 24 to just under 25 hours ahead.
    return std::ceil((now + kDay) / 3600) * 3600;
}

} // namespace

QByteArray utc(double seconds) {
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc())
        .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
        .toLatin1();
}

// `events` must be whole blocks that end in CRLF, because the closing line is appended directly.
// Empty input gives a valid calendar without events.
QByteArray calendarOf(const QByteArray& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Hourward tests//Feeds//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}

// `uid` and `title` are inserted as they are, so a comma or line break in them must already be
// escaped. DTSTAMP is derived from `start`, which keeps the text the same for the same arguments.
QByteArray videoMeeting(const QString& uid, const QString& title, double start) {
    return "BEGIN:VEVENT\r\nUID:" + uid.toUtf8() + "\r\nDTSTAMP:" + utc(start - kDay) +
           "\r\nDTSTART:" + utc(start) + "\r\nDTEND:" + utc(start + 1800) +
           "\r\nSUMMARY:" + title.toUtf8() +
           "\r\nLOCATION:https://meet.google.com/abc-defg-hij\r\nEND:VEVENT\r\n";
}

QByteArray googleLike(double now) {
    // The series begins seven days before this, so its eighth occurrence is the first one ahead of
    // `now`. COUNT=30 carries it on to 22 days after `first`.
    const double first = tomorrowOnTheHour(now);
    const QByteArray zone = "America/New_York";
    // Daily from a week ago: the day after `first` is excluded, the day after that moved by an
    // hour.
    const double seriesStart = first - 7 * kDay;
    // The second VEVENT repeats the UID of the series, and its RECURRENCE-ID names the original
    // time, two days after `first`. Together they make it a replacement for that occurrence rather
    // than another meeting. It runs from one hour to one and a half hours after the original
    // start, so it keeps the half-hour length.
    return "BEGIN:VCALENDAR\r\nPRODID:-//Google Inc//Google Calendar 70.9054//EN\r\n"
           "VERSION:2.0\r\nCALSCALE:GREGORIAN\r\nMETHOD:PUBLISH\r\n"
           "X-WR-CALNAME:Work\r\nX-WR-TIMEZONE:America/New_York\r\n"
           "BEGIN:VEVENT\r\nDTSTART;TZID=" +
           zone + ":" + wallIn(seriesStart, zone) + "\r\nDTEND;TZID=" + zone + ":" +
           wallIn(seriesStart + 1800, zone) +
           "\r\nRRULE:FREQ=DAILY;COUNT=30\r\nEXDATE;TZID=" + zone + ":" +
           wallIn(first + kDay, zone) + "\r\nDTSTAMP:" + utc(now) +
           "\r\nUID:daily-sync@google.com\r\nSUMMARY:Daily sync\r\n"
           "DESCRIPTION:Join with Google Meet: https://meet.google.com/xyz-abcd-efg\r\n"
           "END:VEVENT\r\n"
           "BEGIN:VEVENT\r\nDTSTART;TZID=" +
           zone + ":" + wallIn(first + 2 * kDay + 3600, zone) + "\r\nDTEND;TZID=" + zone + ":" +
           wallIn(first + 2 * kDay + 5400, zone) + "\r\nDTSTAMP:" + utc(now) +
           "\r\nUID:daily-sync@google.com\r\nRECURRENCE-ID;TZID=" + zone + ":" +
           wallIn(first + 2 * kDay, zone) +
           "\r\nSUMMARY:Daily sync (moved)\r\nEND:VEVENT\r\n"
           "END:VCALENDAR\r\n";
}

QByteArray outlookLike(double now) {
    // The two meetings take the first and the third hour from here, leaving an hour between them.
    // Their wall times are computed with IANA names while the TZID carries the Windows name, so a
    // reader finds these instants only if it resolves the Windows names to the same offsets.
    const double first = tomorrowOnTheHour(now);
    return "BEGIN:VCALENDAR\r\nMETHOD:PUBLISH\r\nPRODID:Microsoft Exchange Server 2010\r\n"
           "VERSION:2.0\r\nX-WR-CALNAME:Calendar\r\n"
           "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\n"
           "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\n"
           "TZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10\r\n"
           "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\n"
           "TZOFFSETTO:+0200\r\nRRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\r\n"
           "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
           "BEGIN:VEVENT\r\nUID:040000008200E00074C5B7101A82E0080000000001@outlook\r\n"
           "SUMMARY:Quarterly review\r\nDTSTART;TZID=W. Europe Standard Time:" +
           wallIn(first, "Europe/Berlin") +
           "\r\nDTEND;TZID=W. Europe Standard Time:" + wallIn(first + 3600, "Europe/Berlin") +
           "\r\nCLASS:PUBLIC\r\nPRIORITY:5\r\nDTSTAMP:" + utc(now) +
           "\r\nTRANSP:OPAQUE\r\nSTATUS:CONFIRMED\r\nSEQUENCE:0\r\n"
           "LOCATION:Microsoft Teams Meeting\r\n"
           "DESCRIPTION:Join: https://teams.microsoft.com/l/meetup-join/19%3ameeting_abc\r\n"
           "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\nX-MICROSOFT-CDO-IMPORTANCE:1\r\n"
           "BEGIN:VALARM\r\nDESCRIPTION:REMINDER\r\nTRIGGER;RELATED=START:-PT15M\r\n"
           "ACTION:DISPLAY\r\nEND:VALARM\r\nEND:VEVENT\r\n"
           "BEGIN:VEVENT\r\nUID:040000008200E00074C5B7101A82E0080000000002@outlook\r\n"
           "SUMMARY:Planning with Seattle\r\nDTSTART;TZID=Pacific Standard Time:" +
           wallIn(first + 2 * 3600, "America/Los_Angeles") +
           "\r\nDTEND;TZID=Pacific Standard Time:" +
           wallIn(first + 3 * 3600, "America/Los_Angeles") + "\r\nDTSTAMP:" + utc(now) +
           "\r\nX-MICROSOFT-CDO-BUSYSTATUS:TENTATIVE\r\nEND:VEVENT\r\n"
           "END:VCALENDAR\r\n";
}

QByteArray nextcloudLike(double now) {
    const double first = tomorrowOnTheHour(now);
    // `extra` holds complete property lines ending in CRLF. It is placed before the VALARM block
    // so that its properties belong to the event and not to the reminder.
    auto event = [&](const QByteArray& uid, const QByteArray& title, double start,
                     const QByteArray& extra) {
        return "BEGIN:VEVENT\r\nCREATED:" + utc(now - kDay) + "\r\nDTSTAMP:" + utc(now) +
               "\r\nLAST-MODIFIED:" + utc(now) + "\r\nSEQUENCE:2\r\nUID:" + uid +
               "\r\nDTSTART:" + utc(start) + "\r\nDTEND:" + utc(start + 1800) +
               "\r\nSUMMARY:" + title + "\r\n" + extra +
               "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;RELATED=START:-PT5M\r\nEND:VALARM\r\n"
               "END:VEVENT\r\n";
    };
    // The starts are an hour apart and each meeting lasts half an hour, so none overlap and each
    // can be told by its start alone.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nCALSCALE:GREGORIAN\r\n"
           "PRODID:-//IDN nextcloud.com//Calendar app 4.6.0//EN\r\n"
           "X-WR-CALNAME:Personal (user)\r\n" +
           event("nc-standup", "Stand-up", first, "LOCATION:https://zoom.us/j/5550100200\r\n") +
           event("nc-declined", "Optional demo", first + 3600,
                 "ATTENDEE;CN=Me;PARTSTAT=DECLINED:mailto:me@example.org\r\n"
                 "ORGANIZER;CN=Boss:mailto:boss@example.org\r\n") +
           event("nc-cancelled", "Cancelled retro", first + 7200, "STATUS:CANCELLED\r\n") +
           "END:VCALENDAR\r\n";
}

QByteArray large(double now, int events) {
    const double from = now - 5 * 365 * kDay;
    // With 20000 events the step is 315360000 / 20000 = 15768 seconds, a little under four and a
    // half hours. Years count as 365 days here.
    const double step = 10 * 365 * kDay / events;
    QByteArray body;
    // An event takes about 190 bytes, so 260 leaves room and the text grows without reallocation.
    // Widening `events` first keeps the product from overflowing int.
    body.reserve(qsizetype(events) * 260);
    for (int i = 0; i < events; ++i) {
        // Rounds down to a whole minute: from a `from` on a whole minute, the second event's
        // offset of 15768 seconds becomes 15720.
        const double start = std::floor((from + i * step) / 60) * 60;
        // The index goes into the UID, the title and the meeting number, so no two events can be
        // taken for the same one.
        body += "BEGIN:VEVENT\r\nUID:bulk-" + QByteArray::number(i) +
                "@example.org\r\nDTSTAMP:" + utc(now) + "\r\nDTSTART:" + utc(start) +
                "\r\nDTEND:" + utc(start + 1800) + "\r\nSUMMARY:Meeting " + QByteArray::number(i) +
                "\r\nLOCATION:https://zoom.us/j/" + QByteArray::number(5550000000LL + i) +
                "\r\nEND:VEVENT\r\n";
    }
    return calendarOf(body);
}

} // namespace FeedSamples
