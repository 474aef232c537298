#pragma once

#include "core/alert_record.h"
#include "core/meeting.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// What the agenda lists and how: which meetings are candidates, how they fall into days, which
// one is the next alert, and when a meeting's actions acknowledge it. Pure functions of the
// meetings and `now`.
namespace AgendaRules {

// A meeting that began this long ago is still listed.
inline constexpr double startGrace = 120;
// "I’m ready" and a join that acknowledges are offered from this long before the start on.
inline constexpr double readyWindow = 600;

// Whether `search` (not empty) occurs in the title or the calendar name, ignoring case as the
// locale does.
[[nodiscard]] bool matchesSearch(const Meeting& meeting, const QString& search,
                                 const QLocale& locale = QLocale());

// The meetings to list, in the given order: not cancelled, not all-day, start before end, started
// at most two minutes ago, starting within `upcomingHours`, and matching a non-empty search.
[[nodiscard]] QList<Meeting> candidates(const QList<Meeting>& meetings, double now,
                                        int upcomingHours, const QString& search = QString(),
                                        const QLocale& locale = QLocale());

// One calendar day of the agenda: its date, the instant it begins, and its meetings in list
// order.
struct Day {
    QDate date;
    double start = 0;
    QList<Meeting> meetings;
};

// The candidates by the calendar day of their start in `zone`, days ascending, each day keeping
// the candidates' order.
[[nodiscard]] QList<Day> groupByDay(const QList<Meeting>& candidates,
                                    const QTimeZone& zone = QTimeZone::systemTimeZone());

// The next alert: the first candidate on the alert schedule whose record is not acknowledged.
[[nodiscard]] std::optional<Meeting> hero(const QList<Meeting>& candidates,
                                          const QHash<QString, bool>& overrides,
                                          const QHash<QString, AlertRecord>& records);

// Everything the agenda shows for one recomputation: the candidates, their days and, outside
// browsing, the next alert.
struct Agenda {
    QList<Meeting> candidates;
    QList<Day> days;
    std::optional<Meeting> hero;
};
[[nodiscard]] Agenda build(const QList<Meeting>& meetings, bool browse, double now,
                           int upcomingHours, const QString& search,
                           const QHash<QString, bool>& overrides,
                           const QHash<QString, AlertRecord>& records,
                           const QLocale& locale = QLocale(),
                           const QTimeZone& zone = QTimeZone::systemTimeZone());

// "I’m ready" is offered for a scheduled meeting from ten minutes before its start on.
[[nodiscard]] bool offersReady(bool scheduled, double start, double now);
// Joining acknowledges the meeting only when it starts within ten minutes (or has begun).
[[nodiscard]] bool joinAcknowledges(double start, double now);

} // namespace AgendaRules
