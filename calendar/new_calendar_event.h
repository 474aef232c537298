#pragma once

#include <QString>

// An event to add: a timed event with one on-screen reminder.
struct NewCalendarEvent {
    QString title;
    double start = 0;
    double end = 0;
    QString notes;
    // Seconds before the start at which the reminder fires.
    double alarmBefore = 0;
};
