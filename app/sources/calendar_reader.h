#pragma once

#include "calendar/new_calendar_event.h"
#include "core/calendar_option.h"
#include "core/meeting.h"
#include "core/result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// Why a new event could not be added to the user's calendars.
enum class CalendarWriteError {
    noWritableCalendar, // no calendar accepts new events
    saveFailed,         // the calendar refused the file
};

// Why asking for access to the calendars failed.
enum class CalendarAccessError {
    requestFailed, // the request itself could not be carried out
};

// One look at the calendars: whether they can be read, the calendar list and the coming events, as
// `hasFullAccess`, `calendars` and `events` below answer them.
struct CalendarRead {
    bool access = false;
    QList<CalendarOption> calendars;
    QList<Meeting> events;
    // Names of the calendars that could not be read this time; their last good meetings are in
    // `events` and they are tried again at the next read.
    QStringList unreadable;
    // Names of the sources that did not answer in time; their last good meetings are in `events`
    // and their answer is used by the next read.
    QStringList late;
};

// `options` sorted as every calendar list is: by name, case-insensitive and in the user's locale,
// equal names keeping their order.
[[nodiscard]] QList<CalendarOption> sortedByName(QList<CalendarOption> options);

// Access to the user's calendars for the application model and the command line: the calendar
// list, the timed events of the coming 14 days as meetings (source "mac"), adding an event, and a
// signal whenever the calendars change. Abstract so that the model's tests can substitute it.
class CalendarReader : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CalendarReader() override = default;

    // Whether the calendars can be read; without it every list below is empty.
    [[nodiscard]] virtual bool hasFullAccess() const = 0;
    // Makes the calendars readable where the reader can (for the local store: creates Hourward's
    // own calendar folder) and answers whether they now are.
    [[nodiscard]] virtual Result<bool, CalendarAccessError> requestAccess() = 0;

    // Every calendar, sorted by name (case-insensitive, locale-aware; equal names keep their
    // order).
    [[nodiscard]] virtual QList<CalendarOption> calendars() const = 0;
    // The timed, live occurrences starting from now - 120 s until now + 14 days in calendars the
    // user has not excluded, sorted by start.
    [[nodiscard]] virtual QList<Meeting> events(double now) const = 0;

    // The three answers at once, for the thread that must not wait for them: a reader whose work
    // takes long does it elsewhere and resumes the caller on its own thread. By default it asks
    // the three questions in turn.
    virtual QCoro::Task<CalendarRead> read(double now);

    // Adds the event to the default calendar for new events; answers that calendar's name. A
    // task, as a calendar server may take its time to answer.
    virtual QCoro::Task<Result<QString, CalendarWriteError>>
    createEvent(const NewCalendarEvent& event) = 0;

Q_SIGNALS:
    // Something in the calendars changed (an event, a calendar, a file replaced by a sync tool).
    void storeChanged();
};
