#pragma once

#include "app/sources/calendar_reader.h"

#include <QFuture>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The data server's side of the EDS calendar reader: a thread of its own running a GLib main
// context, on which the source registry, the calendar clients and their views live. Every call to
// the data server is made there, one job at a time, so the thread that asks never waits for the
// server: it gets a future.
class EdsSession {
public:
    struct Question {
        QStringList excluded;
        // The user's own addresses besides those the calendars report.
        QStringList addresses;
        double from = 0;
        double to = 0;
    };
    struct Look {
        // The source registry answered.
        bool reachable = false;
        // The session bus knows the registry at all: a desktop without the data server answers
        // neither this nor `reachable`.
        bool installed = false;
        QList<CalendarOption> calendars;
        QList<Meeting> events;
        // Names of the calendars that could not be read; their last good meetings are in
        // `events`, and they are connected afresh at the next look.
        QStringList unreadable;
    };
    struct Created {
        // The default calendar's name, when the event was saved.
        std::optional<QString> calendar;
        CalendarWriteError error = CalendarWriteError::saveFailed;
    };

    // `changed` is called on the session's thread whenever a calendar's events, the calendar
    // list or the registry itself change (the registry quitting included); never once the
    // session is gone.
    explicit EdsSession(std::function<void()> changed);
    // Cancels the server call in progress and waits for the thread at most `stopWait`: a server
    // that ignores the cancellation is left to its thread, which ends on its own.
    ~EdsSession();
    static constexpr int stopWaitMilliseconds = 2000;
    // How many ended sessions' threads still wait on a server call: the process must not tear
    // the libraries down under them.
    [[nodiscard]] static int workersLeftBehind();
    EdsSession(const EdsSession&) = delete;
    EdsSession& operator=(const EdsSession&) = delete;

    QFuture<Look> look(const Question& question);
    // Into the registry's default calendar for events.
    QFuture<Created> create(const NewCalendarEvent& event, double now);

    struct State;

private:
    struct Thread;
    std::unique_ptr<Thread> m_thread;
};
