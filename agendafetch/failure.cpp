/*
 * Maps failures to the words the program prints and SQLite result codes to failures, and supplies
 * the exceptions' what() texts.
 */
#include "agendafetch/failure.h"

#include <sqlite3.h>

namespace agendafetch {

std::string_view failure_word(Failure failure) {
    switch (failure) {
    case Failure::accessDenied:
        return "access_denied";
    case Failure::databaseUnavailable:
        return "database_unavailable";
    case Failure::unsupportedFormat:
        return "unsupported_format";
    case Failure::readFailed:
        break;
    }
    return "read_failed";
}

Failure failure_for_sqlite(int resultCode) {
    // Extended codes keep their primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517
    // & 0xFF is 5, SQLITE_BUSY.
    switch (resultCode & 0xFF) {
    case SQLITE_ERROR:
    case SQLITE_PERM:
    case SQLITE_ABORT:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_EMPTY:
    case SQLITE_SCHEMA:
        return Failure::databaseUnavailable;
    default:
        return Failure::readFailed;
    }
}

const char* ReadError::what() const noexcept {
    // data() serves as a C string only because failure_word returns string literals, which are
    // null-terminated and outlive the exception.
    return failure_word(m_failure).data();
}

const char* RowError::what() const noexcept {
    return "calendar item skipped";
}

} // namespace agendafetch
