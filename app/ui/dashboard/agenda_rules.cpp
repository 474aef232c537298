/*
 * Filters meetings down to those worth listing, sorts them into calendar days and picks the next
 * alert. build runs the steps in order: candidates feeds both groupByDay and hero, so search and
 * range limit the alert as well as the days. Nothing is kept between calls. The two functions at
 * the end compare a start with the shared ready window.
 */
#include "app/ui/dashboard/agenda_rules.h"

#include "core/meeting_selection.h"

#include <QDateTime>

#include <cmath>

bool AgendaRules::matchesSearch(const Meeting& meeting, const QString& search,
                                const QLocale& locale) {
    const QString needle = locale.toLower(search);
    return locale.toLower(meeting.title).contains(needle) ||
           locale.toLower(meeting.calendar).contains(needle);
}

QList<Meeting> AgendaRules::candidates(const QList<Meeting>& meetings, double now,
                                       int upcomingHours, const QString& search,
                                       const QLocale& locale) {
    // The hours become a double before multiplying, so a large range cannot overflow an int.
    const double horizon = now + double(upcomingHours) * 3600;
    QList<Meeting> kept;
    for (const Meeting& meeting : meetings) {
        if (meeting.cancelled || meeting.allDay || !(meeting.start < meeting.end))
            continue;
        // The lower bound is inclusive, the upper exclusive: with now 1000 and one hour, a start
        // of 880 stays, while 879 and 4600 drop out.
        if (!(meeting.start >= now - startGrace) || !(meeting.start < horizon))
            continue;
        if (!search.isEmpty() && !matchesSearch(meeting, search, locale))
            continue;
        kept.append(meeting);
    }
    return kept;
}

QList<AgendaRules::Day> AgendaRules::groupByDay(const QList<Meeting>& candidates,
                                                const QTimeZone& zone) {
    // Candidates arrive nearly in day order; a map from date to position keeps grouping linear.
    QList<Day> days;
    QHash<QDate, qsizetype> position;
    for (const Meeting& meeting : candidates) {
        // floor matters before 1970: -0.5 becomes second -1, still the old day in UTC, where a
        // plain cast would give 0 and the next day.
        const QDate date =
            QDateTime::fromMSecsSinceEpoch(qint64(std::floor(meeting.start)) * 1000, zone).date();
        auto found = position.constFind(date);
        if (found == position.cend()) {
            // The map holds indexes into days, which stay valid while days only grows at its end;
            // sorting has to wait until the loop is done.
            found = position.insert(date, days.size());
            days.append({date, double(date.startOfDay(zone).toSecsSinceEpoch()), {}});
        }
        days[*found].meetings.append(meeting);
    }
    std::stable_sort(days.begin(), days.end(),
                     [](const Day& a, const Day& b) { return a.date < b.date; });
    return days;
}

std::optional<Meeting> AgendaRules::hero(const QList<Meeting>& candidates,
                                         const QHash<QString, bool>& overrides,
                                         const QHash<QString, AlertRecord>& records) {
    // Starts are not compared here, so the result is the earliest alert only if the meetings came
    // in start order.
    for (const Meeting& meeting : candidates) {
        if (MeetingSelection::isScheduled(meeting, overrides, records))
            return meeting;
    }
    return std::nullopt;
}

AgendaRules::Agenda AgendaRules::build(const QList<Meeting>& meetings, bool browse, double now,
                                       int upcomingHours, const QString& search,
                                       const QHash<QString, bool>& overrides,
                                       const QHash<QString, AlertRecord>& records,
                                       const QLocale& locale, const QTimeZone& zone) {
    Agenda agenda;
    agenda.candidates = candidates(meetings, now, upcomingHours, search, locale);
    agenda.days = groupByDay(agenda.candidates, zone);
    if (!browse)
        agenda.hero = hero(agenda.candidates, overrides, records);
    return agenda;
}

bool AgendaRules::offersReady(bool scheduled, double start, double now) {
    // The difference turns negative once the meeting has begun, so the offer stays: a start 600
    // seconds away qualifies, 601 does not.
    return scheduled && start - now <= readyWindow;
}

bool AgendaRules::joinAcknowledges(double start, double now) {
    return start - now <= readyWindow;
}
