#pragma once

#include <QByteArray>
#include <QString>

// The helper's one write: a test event into the first calendar that accepts new events. Asked by
// `--create-test-meeting` only; answers the calendar's name, or the failure word.
namespace EventCreation {

struct Outcome {
    bool created = false;
    // The calendar's name when created, else "no_writable_calendar" or "save_failed".
    QString text;
};

// `request` is a JSON object: title, start, end (seconds since 1970), notes, alarmBefore
// (seconds before the start).
Outcome create(const QByteArray& request);

} // namespace EventCreation
