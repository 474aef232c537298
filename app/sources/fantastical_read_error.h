#pragma once

#include <QString>

// The reader's own failures, in the order the settings and status texts list them. Each has one
// fixed sentence for the user.
enum class FantasticalReadError {
    // There is no reader program, or it is not an executable file.
    helperMissing,
    // The reader reported "access_denied".
    accessDenied,
    // The reader reported "database_unavailable".
    databaseUnavailable,
    // The reader reported "unsupported_format".
    unsupportedFormat,
    // The reader failed with any other report, a report that is not UTF-8, or was stopped by the
    // time limit.
    helperFailed,
    // The reader succeeded but its output is too large or not a readable snapshot.
    invalidData,
};

[[nodiscard]] QString message(FantasticalReadError error);
