/*
 * Composes the agenda's display lines from times in seconds, a locale and a time zone. The
 * AgendaText functions build on one another: each instant becomes a zoned date-time through one
 * helper, and longer lines reuse timeOfDay and monthDay. AgendaTextFormatter forwards to them with
 * the default locale and system zone, looked up anew on each call, and passes link checks to
 * Meeting and the ready decision to AgendaRules.
 */
#include "app/ui/dashboard/agenda_text.h"

#include "app/ui/dashboard/agenda_rules.h"
#include "app/ui/meeting_format.h"
#include "core/clock_text.h"
#include "core/meeting.h"

#include <QDateTime>

#include <cmath>

namespace {

// Rounds down to whole seconds just as groupByDay does, so a line and the day it stands under
// agree on the date.
QDateTime at(double time, const QTimeZone& zone) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(time)) * 1000, zone);
}

const QString kDot = QStringLiteral(" · ");

} // namespace

QString AgendaText::timeOfDay(double time, const QLocale& locale, const QTimeZone& zone) {
    return ClockText::timeOfDay(at(time, zone).time(), locale);
}

QString AgendaText::monthDay(double time, const QLocale& locale, const QTimeZone& zone) {
    const QDate date = at(time, zone).date();
    const QString month = locale.monthName(date.month(), QLocale::ShortFormat);
    // Locales that write the day before the month in their short dates do so here too.
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // The order of the first d and M in the pattern decides: "dd.MM.yy" has d at 0 and M at 3, so
    // the day leads; "M/d/yy" has them at 2 and 0, so the month does.
    const bool dayFirst = pattern.indexOf(QLatin1Char('d')) < pattern.indexOf(QLatin1Char('M'));
    return dayFirst ? QStringLiteral("%1 %2").arg(date.day()).arg(month)
                    : QStringLiteral("%1 %2").arg(month).arg(date.day());
}

QString AgendaText::dayAndDate(double time, double now, const QLocale& locale,
                               const QTimeZone& zone) {
    const QDate date = at(time, zone).date();
    QString text = locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) + QStringLiteral(", ") +
                   monthDay(time, locale, zone);
    // Both years are taken in the same zone, since around New Year one instant can fall in
    // different years in different zones.
    if (date.year() != at(now, zone).date().year())
        text += QStringLiteral(", ") + QString::number(date.year());
    return text;
}

QString AgendaText::startAndLength(double start, double end, const QLocale& locale,
                                   const QTimeZone& zone) {
    const QDateTime when = at(start, zone);
    return locale.dayName(when.date().dayOfWeek(), QLocale::LongFormat) + QLatin1Char(' ') +
           ClockText::timeOfDay(when.time(), locale) + kDot + MeetingFormat::duration(start, end);
}

QString AgendaText::alertTimes(double start, bool phone, double now, const QLocale& locale,
                               const QTimeZone& zone, double lead, bool phoneQuiet) {
    // The screen time is written even when it has passed; only the phone times below are checked
    // against `now`.
    QString line = QStringLiteral("Screen alert ") + timeOfDay(start - lead, locale, zone);
    // Quiet hours replace the phone times altogether, and say nothing when no phone can be
    // alerted.
    if (phone && phoneQuiet)
        return line + QStringLiteral(" · Phone quiet");
    QStringList phoneTimes;
    for (const double before : {600.0, 120.0}) {
        // For a 10:00 start seen at 9:55, the 9:50 alert is dropped and 9:58 stays; a time equal
        // to `now` counts as past. With none left, the line ends after the screen alert.
        if (phone && start - before > now)
            phoneTimes.append(timeOfDay(start - before, locale, zone));
    }
    if (!phoneTimes.isEmpty())
        line += QStringLiteral(" · Phone ") + phoneTimes.join(QStringLiteral(" & "));
    return line;
}

QString AgendaText::lastRead(bool fantastical, double when, qint64 calendars, qint64 events,
                             const QLocale& locale, const QTimeZone& zone) {
    return QStringLiteral("Last successful ") +
           (fantastical ? QStringLiteral("Fantastical") : QStringLiteral("calendar")) +
           QStringLiteral(" read ") + timeOfDay(when, locale, zone) + kDot +
           MeetingFormat::plural(calendars, QStringLiteral("calendar")) + kDot +
           MeetingFormat::plural(events, QStringLiteral("event"));
}

QString AgendaTextFormatter::timeOfDay(double time) const {
    return AgendaText::timeOfDay(time);
}

QString AgendaTextFormatter::monthDay(double time) const {
    return AgendaText::monthDay(time);
}

QString AgendaTextFormatter::dayAndDate(double time, double now) const {
    return AgendaText::dayAndDate(time, now);
}

QString AgendaTextFormatter::startAndLength(double start, double end) const {
    return AgendaText::startAndLength(start, end);
}

QString AgendaTextFormatter::alertTimes(double start, bool phone, double now, double lead,
                                        bool phoneQuiet) const {
    // Locale and zone are spelled out because lead and phoneQuiet follow them in the parameter
    // list.
    return AgendaText::alertTimes(start, phone, now, QLocale(), QTimeZone::systemTimeZone(), lead,
                                  phoneQuiet);
}

QString AgendaTextFormatter::lastRead(bool fantastical, double when, qint64 calendars,
                                      qint64 events) const {
    return AgendaText::lastRead(fantastical, when, calendars, events);
}

QUrl AgendaTextFormatter::safeJoinURL(const QString& link) const {
    if (link.isEmpty())
        return {};
    // A link that Meeting turns down becomes an empty URL, so QML tests one value for both a
    // missing and a refused link.
    return Meeting::safeJoinURL(link).value_or(QUrl());
}

bool AgendaTextFormatter::offersReady(bool scheduled, double start, double now) const {
    return AgendaRules::offersReady(scheduled, start, now);
}
