#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The agenda's composed lines: times of day in the locale's short style, and the sentences built
// from them. Times are seconds since 1970; days and times of day are those of `zone`.
namespace AgendaText {

[[nodiscard]] QString timeOfDay(double time, const QLocale& locale = QLocale(),
                                const QTimeZone& zone = QTimeZone::systemTimeZone());
// The abbreviated month and the day number, in the order the locale writes dates ("Mar 14",
// "14 Mar").
[[nodiscard]] QString monthDay(double time, const QLocale& locale = QLocale(),
                               const QTimeZone& zone = QTimeZone::systemTimeZone());
// "Thu, Mar 14" (or "Do., 14 März"): the short weekday and `monthDay`, with the year after it
// when it is not the year of `now` — the one date style of the window.
[[nodiscard]] QString dayAndDate(double time, double now, const QLocale& locale = QLocale(),
                                 const QTimeZone& zone = QTimeZone::systemTimeZone());
// "Thursday 10:00 AM · 30 min": the full weekday, the start time and the length.
[[nodiscard]] QString startAndLength(double start, double end, const QLocale& locale = QLocale(),
                                     const QTimeZone& zone = QTimeZone::systemTimeZone());
// "Screen alert 9:59 AM · Phone 9:50 AM & 9:58 AM" for a scheduled meeting's row: the screen
// alert `lead` seconds before the start; the phone's times only while a phone can be alerted, and
// only those still to come at `now`; "· Phone quiet" inside the phone's quiet hours.
[[nodiscard]] QString alertTimes(double start, bool phone, double now,
                                 const QLocale& locale = QLocale(),
                                 const QTimeZone& zone = QTimeZone::systemTimeZone(),
                                 double lead = 60, bool phoneQuiet = false);
// "Last successful calendar read 9:41 AM · 3 calendars · 12 events".
[[nodiscard]] QString lastRead(bool fantastical, double when, qint64 calendars, qint64 events,
                               const QLocale& locale = QLocale(),
                               const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace AgendaText

// The same lines for QML, in the user's locale and time zone, and the two decisions that the
// meeting actions show.
class AgendaTextFormatter : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AgendaText)
    QML_SINGLETON

public:
    static AgendaTextFormatter* create(QQmlEngine*, QJSEngine*) { return new AgendaTextFormatter; }

    Q_INVOKABLE QString timeOfDay(double time) const;
    Q_INVOKABLE QString monthDay(double time) const;
    Q_INVOKABLE QString dayAndDate(double time, double now) const;
    Q_INVOKABLE QString startAndLength(double start, double end) const;
    Q_INVOKABLE QString alertTimes(double start, bool phone, double now, double lead = 60,
                                   bool phoneQuiet = false) const;
    Q_INVOKABLE QString lastRead(bool fantastical, double when, qint64 calendars,
                                 qint64 events) const;
    // The meeting's link when it is safe to open, else an empty URL.
    Q_INVOKABLE QUrl safeJoinURL(const QString& link) const;
    Q_INVOKABLE bool offersReady(bool scheduled, double start, double now) const;
};
