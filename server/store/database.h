#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// One SQLite database file, written in write-ahead-log mode with full synchronisation, so that a
// change is on disk before the call that made it returns. Statements bind their values (never
// spliced into the text). Every call reports failure rather than throwing.
class Database {
public:
    // Opens (creating) the file, waiting up to five seconds for another process that writes.
    [[nodiscard]] static std::unique_ptr<Database> open(const QString& path, QString* problem);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // One prepared statement; rows are read with next() and the column getters.
    class Statement {
    public:
        Statement(Database& database, const char* sql, std::initializer_list<QVariant> values);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        // Steps to the next row; false at the end or on failure (see ok()).
        [[nodiscard]] bool next();
        // Runs a statement without rows to its end.
        [[nodiscard]] bool run();
        [[nodiscard]] bool ok() const { return m_ok; }

        [[nodiscard]] QString text(int column) const;
        [[nodiscard]] QByteArray blob(int column) const;
        [[nodiscard]] double number(int column) const;
        [[nodiscard]] qint64 integer(int column) const;
        [[nodiscard]] bool isNull(int column) const;

    private:
        Database& m_database;
        sqlite3_stmt* m_statement = nullptr;
        bool m_ok = false;
    };

    // Runs statements without parameters (schema, pragmas).
    [[nodiscard]] bool execute(const char* sql);
    // The rows the last statement changed.
    [[nodiscard]] int changes() const;
    // The last failure's text, for logs.
    [[nodiscard]] QString lastError() const;

    // A write transaction taken at once (BEGIN IMMEDIATE), rolled back unless committed.
    class Transaction {
    public:
        explicit Transaction(Database& database);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        [[nodiscard]] bool begun() const { return m_begun; }
        [[nodiscard]] bool commit();

    private:
        Database& m_database;
        bool m_begun = false;
        bool m_done = false;
    };

private:
    explicit Database(sqlite3* handle) : m_handle(handle) {}

    sqlite3* m_handle;
};
