/*
 * Turns times in epoch seconds into short English phrases and clock times in the locale's style.
 * The MeetingFormat functions do the work; overloads taking a Meeting pass on its start and end,
 * and MeetingFormatter forwards to the same functions. Conversions from double to integer go
 * through one clamping helper. No state is kept, so calls may come in any order.
 */
#include "app/ui/meeting_format.h"

#include "core/clock_text.h"
#include "core/whole_seconds.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

// Whole seconds toward zero; out-of-range inputs clamp to the extreme that they exceed, so absurd
// times still format instead of overflowing.
qint64 truncated(double seconds) {
    if (const std::optional<qint64> whole = wholeSeconds(seconds))
        return *whole;
    // NaN compares false with everything, so without this test it would fall through to the
    // maximum.
    if (std::isnan(seconds))
        return 0;
    return seconds < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

QDateTime at(double seconds, const QTimeZone& zone) {
    // Floors first because truncation goes toward zero: -0.5 belongs to second -1, not to second
    // 0.
    return QDateTime::fromSecsSinceEpoch(truncated(std::floor(seconds)), zone);
}

QString number(qint64 value) {
    return QString::number(value);
}

} // namespace

QString MeetingFormat::dayTitle(double date, double now, const QLocale& locale,
                                const QTimeZone& zone) {
    const QDate day = at(date, zone).date();
    const QDate today = at(now, zone).date();
    // Counts calendar days, not spans of 24 hours: from 23:30 to 00:30 is one day, so "Tomorrow".
    const qint64 offset = today.daysTo(day);
    if (offset == 0)
        return QStringLiteral("Today");
    if (offset == 1)
        return QStringLiteral("Tomorrow");
    if (offset == -1)
        return QStringLiteral("Yesterday");
    return locale.dayName(day.dayOfWeek(), QLocale::LongFormat);
}

QString MeetingFormat::countdown(double target, double now) {
    // The fraction is dropped before the test, so 0.9 seconds left, like any target already past,
    // reads "Starting now".
    const qint64 seconds = truncated(target - now);
    if (seconds < 1)
        return QStringLiteral("Starting now");
    // Adding 59 makes the division by 60 round up: 61 becomes 120, or 2 minutes. Near the maximum
    // the addition is skipped, as it would overflow.
    const qint64 rounded =
        seconds > std::numeric_limits<qint64>::max() - 59 ? seconds : seconds + 59;
    const qint64 minutes = rounded / 60;
    // Testing the rounded value avoids "In 60 min": 3541 seconds becomes 3600 and reads "In 1 hr".
    if (rounded < 3600)
        return QStringLiteral("In %1 min").arg(number(minutes));
    if (rounded < 86400) {
        const qint64 hours = rounded / 3600;
        const qint64 rest = minutes % 60;
        return rest == 0 ? QStringLiteral("In %1 hr").arg(number(hours))
                         : QStringLiteral("In %1 hr %2 min").arg(number(hours), number(rest));
    }
    // 2880 minutes are 48 hours. From there on whole days are rounded down, so 71 hours reads "In
    // 2 days".
    if (minutes < 2880)
        return QStringLiteral("In 1 day");
    return QStringLiteral("In %1 days").arg(number(rounded / 86400));
}

QString MeetingFormat::duration(const Meeting& meeting) {
    return duration(meeting.start, meeting.end);
}

QString MeetingFormat::duration(double start, double end) {
    // Part minutes are dropped, so 90 seconds gives "1 min", and an end before the start gives "0
    // min".
    const qint64 minutes = std::max<qint64>(0, truncated((end - start) / 60));
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(number(minutes));
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    return rest == 0 ? QStringLiteral("%1 hr").arg(number(hours))
                     : QStringLiteral("%1 hr %2 min").arg(number(hours), number(rest));
}

// The plural only appends an "s", so the word must be an English singular that takes one.
QString MeetingFormat::plural(qint64 count, const QString& word) {
    if (count == 1)
        return QStringLiteral("1 ") + word;
    return number(count) + QLatin1Char(' ') + word + QLatin1Char('s');
}

QString MeetingFormat::timeRange(const Meeting& meeting, const QLocale& locale,
                                 const QTimeZone& zone) {
    return timeRange(meeting.start, meeting.end, locale, zone);
}

QString MeetingFormat::timeRange(double start, double end, const QLocale& locale,
                                 const QTimeZone& zone) {
    // Each end is converted on its own and no date is shown, so a meeting across midnight simply
    // ends at an earlier clock time.
    const auto time = [&](double instant) {
        return ClockText::timeOfDay(at(instant, zone).time(), locale);
    };
    return time(start) + QStringLiteral(" \u2013 ") + time(end);
}

// Locale and zone are left to the default arguments, which are evaluated anew on each call.
QString MeetingFormatter::dayTitle(double date, double now) const {
    return MeetingFormat::dayTitle(date, now);
}

QString MeetingFormatter::countdown(double target, double now) const {
    return MeetingFormat::countdown(target, now);
}

QString MeetingFormatter::duration(double start, double end) const {
    return MeetingFormat::duration(start, end);
}

QString MeetingFormatter::plural(qint64 count, const QString& word) const {
    return MeetingFormat::plural(count, word);
}

QString MeetingFormatter::timeRange(double start, double end) const {
    return MeetingFormat::timeRange(start, end);
}
