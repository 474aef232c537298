#pragma once

#include <QByteArray>
#include <QString>

// Feeds written the way the big calendar services publish them, generated for the time of the
// test so that their meetings fall inside the reading window.
namespace FeedSamples {

// Google Calendar's secret address: IANA zone names without VTIMEZONE definitions, a daily
// series (a video meeting) with an excluded date and a moved occurrence.
[[nodiscard]] QByteArray googleLike(double now);
// Outlook's published calendar: Windows zone names, one defined by an embedded VTIMEZONE and one
// left to the table, X-MICROSOFT-CDO-BUSYSTATUS, reminders (VALARM).
[[nodiscard]] QByteArray outlookLike(double now);
// A Nextcloud export: UTC times, a declined and a cancelled meeting, reminders.
[[nodiscard]] QByteArray nextcloudLike(double now);
// `events` single meetings spread evenly over ten years around `now`.
[[nodiscard]] QByteArray large(double now, int events = 20000);

// One event with a video link, at `start` for half an hour (UTC), to add to a feed.
[[nodiscard]] QByteArray videoMeeting(const QString& uid, const QString& title, double start);
// A calendar of the given events (VEVENT blocks).
[[nodiscard]] QByteArray calendarOf(const QByteArray& events);

// The form iCalendar gives a UTC time ("20270105T143000Z").
[[nodiscard]] QByteArray utc(double seconds);

} // namespace FeedSamples
