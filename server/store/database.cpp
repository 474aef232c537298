/*
 * Wraps one SQLite connection, its prepared statements and its transactions so that destructors
 * release them. open gives a configured connection or nullptr; a Statement binds its values on
 * construction, is stepped with next or run, and hands out columns while it stands on a row.
 * Errors are kept as flags, not thrown, and lastError has the connection's latest message.
 * Statements and transactions refer to the Database and have to be gone before it is.
 */
#include "server/store/database.h"

#include <sqlite3.h>

std::unique_ptr<Database> Database::open(const QString& path, QString* problem) {
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(
        path.toUtf8().constData(), &handle,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails; it carries the message and
        // must still be closed. Closing a null handle does nothing.
        if (problem)
            *problem = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                              : QString::fromUtf8(sqlite3_errstr(opened));
        sqlite3_close(handle);
        return nullptr;
    }
    // From here the destructor closes the handle, also on the early return below.
    std::unique_ptr<Database> database(new Database(handle));
    // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(handle, 5000);
    // WAL lets the commands read and write while the service runs; FULL makes every commit
    // durable before its caller answers.
    if (!database->execute("PRAGMA journal_mode=WAL") ||
        !database->execute("PRAGMA synchronous=FULL") ||
        !database->execute("PRAGMA foreign_keys=ON")) {
        if (problem)
            *problem = database->lastError();
        return nullptr;
    }
    return database;
}

Database::~Database() {
    sqlite3_close(m_handle);
}

bool Database::execute(const char* sql) {
    return sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int Database::changes() const {
    return sqlite3_changes(m_handle);
}

QString Database::lastError() const {
    return QString::fromUtf8(sqlite3_errmsg(m_handle));
}

Database::Statement::Statement(Database& database, const char* sql,
                               std::initializer_list<QVariant> values)
    : m_database(database) {
    m_ok = sqlite3_prepare_v2(database.m_handle, sql, -1, &m_statement, nullptr) == SQLITE_OK;
    // SQLite numbers parameters from 1.
    int index = 1;
    for (const QVariant& value : values) {
        if (!m_ok)
            break;
        int bound = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::Double:
            bound = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            bound = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::QByteArray: {
            // The bytes are local to this case, so SQLITE_TRANSIENT has SQLite copy them before
            // they go.
            const QByteArray bytes = value.toByteArray();
            bound =
                sqlite3_bind_blob64(m_statement, index, bytes.constData(),
                                    static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::UnknownType:
            // A default-constructed QVariant becomes NULL.
            bound = sqlite3_bind_null(m_statement, index);
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            bound = sqlite3_bind_text64(m_statement, index, text.constData(),
                                        static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                        SQLITE_UTF8);
        }
        }
        m_ok = bound == SQLITE_OK;
        ++index;
    }
}

Database::Statement::~Statement() {
    sqlite3_finalize(m_statement);
}

bool Database::Statement::next() {
    if (!m_ok)
        return false;
    const int stepped = sqlite3_step(m_statement);
    if (stepped == SQLITE_ROW)
        return true;
    // False means either the end of the rows or an error; only the error clears m_ok, which run
    // then returns.
    m_ok = stepped == SQLITE_DONE;
    return false;
}

bool Database::Statement::run() {
    while (next()) {
    }
    return m_ok;
}

QString Database::Statement::text(int column) const {
    // The text is fetched before its length, as fetching may convert the value and change the byte
    // count. NULL gives no bytes and an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}

QByteArray Database::Statement::blob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArray(bytes, sqlite3_column_bytes(m_statement, column));
}

double Database::Statement::number(int column) const {
    return sqlite3_column_double(m_statement, column);
}

qint64 Database::Statement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

bool Database::Statement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

Database::Transaction::Transaction(Database& database) : m_database(database) {
    // IMMEDIATE takes the write lock at once, so a conflict shows here and not at a later write.
    m_begun = database.execute("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
    if (m_begun && !m_done)
        static_cast<void>(m_database.execute("ROLLBACK"));
}

bool Database::Transaction::commit() {
    if (!m_begun || m_done)
        return false;
    // A failed COMMIT leaves m_done false, so the destructor still issues a rollback.
    m_done = m_database.execute("COMMIT");
    return m_done;
}
