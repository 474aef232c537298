#pragma once

#include <exception>
#include <string_view>

namespace agendafetch {

// What ends a whole run; each kind is reported as one word on standard error.
enum class Failure {
    accessDenied,
    databaseUnavailable,
    unsupportedFormat,
    readFailed,
};

[[nodiscard]] std::string_view failure_word(Failure failure);

// SQLite's result code (primary or extended) mapped to the failure it stands for: trouble reaching
// or locking the database is "database_unavailable", everything else (a corrupt file, a file that
// is no database...) "read_failed".
[[nodiscard]] Failure failure_for_sqlite(int resultCode);

// Ends the whole run.
class ReadError : public std::exception {
public:
    explicit ReadError(Failure failure) : m_failure(failure) {}
    [[nodiscard]] Failure failure() const { return m_failure; }
    [[nodiscard]] const char* what() const noexcept override;

private:
    Failure m_failure;
};

// Ends the decoding of one calendar item, which is then counted as skipped.
class RowError : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override;
};

} // namespace agendafetch
