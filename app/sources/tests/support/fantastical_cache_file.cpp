/*
 * Writes a cache database through SQLite, record by record. Each add method builds a property-list
 * dictionary as XML, and insertRecord wraps it in the archive envelope and stores it as a blob in
 * database2. An item also needs a row in the index table, tied to its blob by m_lastRowID, so the
 * blob has to go in first. Failures surface as GoogleTest failures, not as return values.
 */
#include "app/sources/tests/support/fantastical_cache_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Seconds from 1970 to 2001, where the cache counts its dates from.
constexpr double cacheEpoch = 978307200;

// Escaping keeps the XML well formed: a title such as "R&D" becomes "R&amp;D", where a bare
// ampersand would make the property list unparsable.
QString text(const QString& value) {
    return QStringLiteral("<string>%1</string>").arg(value.toHtmlEscaped());
}

// Takes seconds since 1970 and writes fixed notation with three decimals: 1700000000 becomes
// 721692800.000. The default format of arg() would keep six digits and give 7.21693e+08, a
// different moment.
QString date(double seconds) {
    return QStringLiteral("<dict><key>NS.time</key><real>%1</real></dict>")
        .arg(seconds - cacheEpoch, 0, 'f', 3);
}

// A keyed archive whose root is written in place, so it needs no object references.
QByteArray archive(const QString& rootDict) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<plist version=\"1.0\"><dict>"
                          "<key>$archiver</key><string>NSKeyedArchiver</string>"
                          "<key>$objects</key><array><string>$null</string></array>"
                          "<key>$top</key><dict><key>root</key>%1</dict>"
                          "<key>$version</key><integer>100000</integer>"
                          "</dict></plist>\n")
        .arg(rootDict)
        .toUtf8();
}

// Runs all the statements in `sql`, separated by semicolons. A failed ASSERT returns from this
// helper only, so the caller carries on after the failure is recorded.
void execute(sqlite3* database, const char* sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
}

} // namespace

void FantasticalCacheFile::Closer::operator()(sqlite3* database) const {
    // sqlite3_close refuses to close a connection that still has open statements, which is why
    // each insert finalizes its own.
    sqlite3_close(database);
}

FantasticalCacheFile::FantasticalCacheFile(const QString& path) {
    sqlite3* database = nullptr;
    const int status = sqlite3_open(path.toUtf8().constData(), &database);
    // Takes ownership before the status is checked, because SQLite usually hands out a handle even
    // when opening fails, and that handle must be closed too.
    m_database.reset(database);
    // EXPECT rather than ASSERT, since ASSERT returns from the function and does not compile in a
    // constructor.
    EXPECT_EQ(status, SQLITE_OK);
    execute(m_database.get(),
            "CREATE TABLE database2 (rowid INTEGER PRIMARY KEY, collection TEXT, key TEXT, "
            "data BLOB);"
            "CREATE TABLE secondaryIndex_index_calendarItems (rowid INTEGER PRIMARY KEY, "
            "hidden INTEGER, isAllDayOrFloating INTEGER, startDate REAL, recurring INTEGER, "
            "recurrenceEndDate REAL, calendarIdentifier TEXT);");
}

FantasticalCacheFile::~FantasticalCacheFile() = default;

void FantasticalCacheFile::insertRecord(const QString& collection, const QString& key,
                                        const QString& rootDict) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(m_database.get(),
                                 "INSERT INTO database2 (collection, key, data) VALUES (?, ?, ?)",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    const QByteArray collectionText = collection.toUtf8();
    const QByteArray keyText = key.toUtf8();
    const QByteArray data = archive(rootDict);
    sqlite3_bind_text(statement, 1, collectionText.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, keyText.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(statement, 3, data.constData(), static_cast<int>(data.size()),
                      SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    // Kept for addItem, whose index row has to carry the same rowid as this record.
    m_lastRowID = sqlite3_last_insert_rowid(m_database.get());
}

void FantasticalCacheFile::addCalendar(const QString& identifier, const QString& title) {
    insertRecord(QStringLiteral("calendars"), identifier,
                 QStringLiteral("<dict><key>identifier</key>%1<key>title</key>%2"
                                "<key>supportsEvents</key><true/></dict>")
                     .arg(text(identifier), text(title)));
}

// With no identifier to use, the title also serves as the record's key.
void FantasticalCacheFile::addCalendarWithoutIdentifier(const QString& title) {
    insertRecord(QStringLiteral("calendars"), title,
                 QStringLiteral("<dict><key>title</key>%1<key>supportsEvents</key><true/></dict>")
                     .arg(text(title)));
}

void FantasticalCacheFile::addItem(const QString& identifier, const QString& calendarIdentifier,
                                   const QString& title, double start, double end,
                                   const QString& notes) {
    insertRecord(QStringLiteral("calendarItems"), identifier,
                 QStringLiteral("<dict><key>identifier</key>%1<key>title</key>%2"
                                "<key>startDate</key>%3<key>endDate</key>%4<key>notes</key>%5"
                                "<key>isAllDay</key><false/><key>status</key><integer>0</integer>"
                                "<key>exchangeMyResponseType</key><integer>0</integer></dict>")
                     .arg(text(identifier), text(title), date(start), date(end), text(notes)));
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(m_database.get(),
                                 "INSERT INTO secondaryIndex_index_calendarItems VALUES "
                                 "(?, 0, 0, ?, 0, NULL, ?)",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    const QByteArray calendar = calendarIdentifier.toUtf8();
    // The rowid is the link between the two tables. After one calendar (rowid 1), the first item
    // gets rowid 2 in database2, and its index row is stored under 2 as well, not 1.
    sqlite3_bind_int64(statement, 1, m_lastRowID);
    // The same shift to 2001 as in the archived startDate, so both tables give the same start,
    // apart from the archive's rounding to milliseconds.
    sqlite3_bind_double(statement, 2, start - cacheEpoch);
    sqlite3_bind_text(statement, 3, calendar.constData(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
}
