#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace agendafetch {

// An SQLite call that failed, with its result code.
class SqliteError : public std::exception {
public:
    explicit SqliteError(int resultCode) : m_resultCode(resultCode) {}
    [[nodiscard]] int result_code() const { return m_resultCode; }
    [[nodiscard]] const char* what() const noexcept override { return "SQLite failure"; }

private:
    int m_resultCode;
};

// A read-only connection: opened from a file URI with mode=ro (never immutable, which would ignore
// the write-ahead log and miss the newest rows), waiting up to the busy timeout for locks, and
// switched to query-only so not even a statement of ours could write.
class SqliteDatabase {
public:
    // Throws SqliteError.
    SqliteDatabase(const std::string& fileUri, int busyTimeoutMilliseconds);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    [[nodiscard]] sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

enum class ColumnType { integer, real, text, blob, null };

// One prepared statement; values are bound as parameters, never spliced into the SQL text.
class SqliteStatement {
public:
    // Throws SqliteError.
    SqliteStatement(const SqliteDatabase& database, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, double value);
    void bind(int index, std::string_view text);

    // Advances to the next row; false when there is none. Throws SqliteError.
    [[nodiscard]] bool step();

    [[nodiscard]] ColumnType column_type(int column) const;
    [[nodiscard]] std::int64_t column_integer(int column) const;
    [[nodiscard]] double column_real(int column) const;
    // Text or blob bytes of the current row; valid until the next step.
    [[nodiscard]] std::string_view column_bytes(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace agendafetch
