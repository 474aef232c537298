#pragma once

#include "app/sources/fantastical_read_failure.h"
#include "app/sources/fantastical_snapshot.h"
#include "core/result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

class Settings;

// Runs the calendar cache reader program once per read: the granted folder's database as its one
// argument (none without a grant), the excluded calendar ids as a JSON array on its input, only
// HOME, PATH and TZ in its environment, a time limit after which it is stopped, and its output
// refused above 8,000,000 bytes. Its outcome becomes a snapshot or a classified failure. Where
// that database is no file at all (nothing granted and nothing at the default place, or a granted
// folder without it) the read fails with the program's own answer, databaseUnavailable, and
// starts nothing.
namespace FantasticalReader {

using ReadResult = Result<FantasticalSnapshot, FantasticalReadFailure>;

inline constexpr std::chrono::seconds timeLimit{15};
inline constexpr qsizetype outputLimit = 8'000'000;

// The reader program shipped with the application: "agendafetch/agendafetch" in the resource
// folder.
[[nodiscard]] QString helperPath();

// The database the program reads: "Fantastical-8.fcdata" in the granted folder, or without a
// grant the one in Fantastical's own folder in the home folder, where the program looks then.
[[nodiscard]] QString databasePath(const Settings& settings);

// The grant is read from `settings` before this returns; the read itself runs on the event loop
// and never blocks it. The child has always exited when the task completes, and is killed if the
// task is destroyed before.
[[nodiscard]] QCoro::Task<ReadResult> read(const Settings& settings, QStringList excluded);

// The same read with another program and time limit, for stand-ins in tests.
[[nodiscard]] QCoro::Task<ReadResult> read(const Settings& settings, QStringList excluded,
                                           QString helper, std::chrono::milliseconds limit);

} // namespace FantasticalReader
