#pragma once

#include "core/meeting.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The only formatting of meeting times and counts. Calendar days and times of day are those of
// `zone`; names of days and the time-of-day style come from `locale`.
namespace MeetingFormat {

// "Today", "Tomorrow", "Yesterday", or the weekday's name alone.
[[nodiscard]] QString dayTitle(double date, double now, const QLocale& locale = QLocale(),
                               const QTimeZone& zone = QTimeZone::systemTimeZone());
// How long until `target`, in rounded-up minutes, hours or days ("In 5 min", "Starting now").
[[nodiscard]] QString countdown(double target, double now);
// The meeting's whole minutes as "45 min", "1 hr" or "1 hr 30 min".
[[nodiscard]] QString duration(const Meeting& meeting);
[[nodiscard]] QString duration(double start, double end);
// "1 event", "0 events", "2 events".
[[nodiscard]] QString plural(qint64 count, const QString& word);
// Start and end as short times of day joined by an en dash.
[[nodiscard]] QString timeRange(const Meeting& meeting, const QLocale& locale = QLocale(),
                                const QTimeZone& zone = QTimeZone::systemTimeZone());
[[nodiscard]] QString timeRange(double start, double end, const QLocale& locale = QLocale(),
                                const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace MeetingFormat

// The same functions for QML, in the user's locale and time zone.
class MeetingFormatter : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MeetingFormat)
    QML_SINGLETON

public:
    static MeetingFormatter* create(QQmlEngine*, QJSEngine*) { return new MeetingFormatter; }

    Q_INVOKABLE QString dayTitle(double date, double now) const;
    Q_INVOKABLE QString countdown(double target, double now) const;
    Q_INVOKABLE QString duration(double start, double end) const;
    Q_INVOKABLE QString plural(qint64 count, const QString& word) const;
    Q_INVOKABLE QString timeRange(double start, double end) const;
};
