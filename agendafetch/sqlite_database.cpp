/*
 * Opens a query-only SQLite connection and runs prepared statements over it. Failures to open,
 * prepare, bind or step surface as SqliteError. A statement borrows the connection's raw handle,
 * so it must be destroyed before the connection. Callers bind parameters, counted from 1, then
 * step until false, reading columns, counted from 0, in between.
 */
#include "agendafetch/sqlite_database.h"

#include <sqlite3.h>

namespace agendafetch {

SqliteDatabase::SqliteDatabase(const std::string& fileUri, int busyTimeoutMilliseconds) {
    const int opened =
        sqlite3_open_v2(fileUri.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (opened != SQLITE_OK) {
        // A failed open usually still leaves a handle, and the destructor does not run when the
        // constructor throws, so it has to be closed here.
        sqlite3_close(m_db);
        throw SqliteError(opened);
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMilliseconds);
    const int queryOnly = sqlite3_exec(m_db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
    if (queryOnly != SQLITE_OK) {
        sqlite3_close(m_db);
        throw SqliteError(queryOnly);
    }
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close(m_db);
}

SqliteStatement::SqliteStatement(const SqliteDatabase& database, std::string_view sql)
    : m_db(database.handle()) {
    const int prepared =
        sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr);
    // A failed prepare leaves the statement null, so there is nothing to finalize before throwing.
    if (prepared != SQLITE_OK) {
        throw SqliteError(prepared);
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(int index, double value) {
    const int bound = sqlite3_bind_double(m_statement, index, value);
    if (bound != SQLITE_OK) {
        throw SqliteError(bound);
    }
}

void SqliteStatement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before the
    // first step.
    const int bound = sqlite3_bind_text64(m_statement, index, text.data(), text.size(),
                                          SQLITE_TRANSIENT, SQLITE_UTF8);
    if (bound != SQLITE_OK) {
        throw SqliteError(bound);
    }
}

bool SqliteStatement::step() {
    const int stepped = sqlite3_step(m_statement);
    if (stepped == SQLITE_ROW) {
        return true;
    }
    if (stepped == SQLITE_DONE) {
        return false;
    }
    throw SqliteError(stepped);
}

ColumnType SqliteStatement::column_type(int column) const {
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return ColumnType::integer;
    case SQLITE_FLOAT:
        return ColumnType::real;
    case SQLITE_TEXT:
        return ColumnType::text;
    case SQLITE_BLOB:
        return ColumnType::blob;
    default:
        return ColumnType::null;
    }
}

std::int64_t SqliteStatement::column_integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::column_real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

std::string_view SqliteStatement::column_bytes(int column) const {
    // The pointer is fetched before the size, the order SQLite documents. An empty blob gives a
    // null pointer, which ends as an empty view, the same as NULL; column_type tells them apart.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    if (bytes == nullptr || size <= 0) {
        return {};
    }
    return {bytes, static_cast<std::size_t>(size)};
}

} // namespace agendafetch
