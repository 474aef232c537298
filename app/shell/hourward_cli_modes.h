#pragma once

#include "app/shell/hourward_cli.h"

#include <QCoroTask>
#include <QIODevice>
#include <QString>
#include <QTextStream>

class FeedCalendarReader;

// The command-line modes behind HourwardCLI::run, each giving its exit status.
namespace HourwardCLI::Modes {

// Writes one line and flushes it, so a reader of the process sees it at once.
void printLine(QTextStream& output, const QString& line);

// A short usage: the start flags and the modes with a line each. 0.
[[nodiscard]] int printHelp(QTextStream& output);

// "Hourward <version>". 0.
[[nodiscard]] int printVersion(QTextStream& output);

// The pictures rendered into `folder`: 0, or 9 when rendering failed, naming the failure's kind.
[[nodiscard]] QCoro::Task<int> renderPreviews(PreviewRenderer render, QString folder,
                                              QTextStream& output);

// Stores standard input, trimmed, as the secret `name` (one of the three credentials). 2 for any
// other name, without reading the input; 1 when the store fails. Prints nothing.
[[nodiscard]] int setSecret(const QString& name, QIODevice& input);

// Reads Fantastical, with `syncNow` uploads the alert schedule, then reads the server's state.
// 0 when the server's scheduler runs and it has Pushover credentials, 7 when not, 6 on a failure.
[[nodiscard]] QCoro::Task<int> verifyConnections(bool syncNow, QTextStream& output);

// Removes the autostart entry: 0, or 8 when it cannot be removed.
[[nodiscard]] int disableLoginService(QTextStream& output);

// Makes Hourward start at login unless the systemd unit already does: 0, or 8 when the autostart
// entry cannot be written.
[[nodiscard]] int enableLogin(QTextStream& output);

// Adds a calendar by address under `name`, the address read from `input` (its first line), once
// a first fetch read it: 0; 2 for an address that is not one or a name or address already added;
// 10 when the fetch failed, naming why; 1 when the keyring cannot be read or does not save.
[[nodiscard]] QCoro::Task<int> addCalendarURL(QString name, QIODevice& input, QTextStream& output);
// Removes the calendar by address named `name`: 0; 2 when there is none; 1 on a keyring failure.
[[nodiscard]] QCoro::Task<int> removeCalendarURL(QString name, QTextStream& output);
// One line per calendar by address: when it was last read, its events, its latest failure.
void printFeedStates(const FeedCalendarReader& feeds, QTextStream& output);

// The calendar store's state (with `statusOnly`) or a test meeting five minutes from now: 0; 3
// without access to the calendars; 4 without a calendar for new events; 5 when saving fails.
[[nodiscard]] QCoro::Task<int> checkCalendar(bool statusOnly, QTextStream& output);

} // namespace HourwardCLI::Modes
