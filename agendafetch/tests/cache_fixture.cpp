/*
 * Builds small calendar cache databases for tests. A fixture creates the file and its two tables,
 * then keeps a writing connection open for its whole life while tests add calendars and items,
 * which the reader opens separately by path. Each item goes in as an archived record plus an index
 * row with the same rowid, and optionally a raw row sharing its key. The free functions at the end
 * make the records and items to insert.
 */
#include "agendafetch/tests/cache_fixture.h"

#include "agendafetch/tests/archive_writer.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace agendafetch::testing {

namespace {

// Tests give times counted from 1970 while the index columns count from 2001; this is the
// difference in seconds.
constexpr double kAppleEpoch = 978'307'200;

// Accepts the codes for success and for a finished statement. A step that yields a row counts as a
// failure, so run suits only statements that return none.
void check(sqlite3* db, int result) {
    if (result != SQLITE_OK && result != SQLITE_DONE) {
        throw std::runtime_error(std::string("fixture SQL failed: ") + sqlite3_errmsg(db));
    }
}

// A statement run once over a borrowed connection, finalized at the end of its scope; the
// connection has to outlive it.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        check(db, sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // `blob` picks the storage class, which SQLite keeps with the value and a reader can tell
    // apart.
    void bind(int index, const std::string& bytes, bool blob) {
        // SQLite copies the bytes here, which matters because callers pass temporaries, such as a
        // freshly joined key, that are gone before run.
        check(m_db, blob ? sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(),
                                               SQLITE_TRANSIENT)
                         : sqlite3_bind_text64(m_statement, index, bytes.data(), bytes.size(),
                                               SQLITE_TRANSIENT, SQLITE_UTF8));
    }
    void bind(int index, double value) {
        check(m_db, sqlite3_bind_double(m_statement, index, value));
    }
    // Callers pass std::int64_t explicitly: a plain int would be ambiguous between this overload
    // and the one for double.
    void bind(int index, std::int64_t value) {
        check(m_db, sqlite3_bind_int64(m_statement, index, value));
    }
    void bind_null(int index) { check(m_db, sqlite3_bind_null(m_statement, index)); }
    void run() { check(m_db, sqlite3_step(m_statement)); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace

TemporaryFolder::TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/agendafetch-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("no temporary folder");
    }
    m_path = buffer.data();
}

// Owner permissions are given back first, because a folder that a test made unwritable could not
// be emptied. Errors are dropped, as a destructor must not throw.
TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

// The path is built from the temporary folder, so m_temporary has to stay declared ahead of m_path
// and m_folder.
CacheFixture::CacheFixture()
    : m_temporary(std::make_unique<TemporaryFolder>()),
      m_path(m_temporary->path() + "/Fantastical-8.fcdata"), m_folder(m_temporary->path()) {
    create();
}

// m_temporary stays null here, so nothing removes the file. The tables must not exist in it yet,
// or create throws.
CacheFixture::CacheFixture(const std::string& path)
    : m_path(path), m_folder(std::filesystem::path(path).parent_path().string()) {
    create();
}

void CacheFixture::create() {
    check(m_db, sqlite3_open(m_path.c_str(), &m_db));
    // The unique index makes a repeated pair of collection and key fail. The second table's rowid
    // is what ties an index row to its item.
    execute("CREATE TABLE database2 (rowid INTEGER PRIMARY KEY, collection CHAR NOT NULL,"
            " key CHAR NOT NULL, data BLOB, metadata BLOB);"
            "CREATE UNIQUE INDEX true_primary_key ON database2 (collection, key);"
            "CREATE TABLE secondaryIndex_index_calendarItems (rowid INTEGER PRIMARY KEY,"
            " hidden INTEGER, isAllDayOrFloating INTEGER, startDate REAL, recurring INTEGER,"
            " recurrenceEndDate REAL, calendarIdentifier TEXT);");
}

// The connection closes in the body, before the members go and the temporary folder is deleted
// with the file.
CacheFixture::~CacheFixture() {
    sqlite3_close(m_db);
}

void CacheFixture::execute(const std::string& sql) {
    check(m_db, sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr));
}

// Rows added after this stay invisible to other connections until commit.
void CacheFixture::begin() {
    execute("BEGIN");
}
void CacheFixture::commit() {
    execute("COMMIT");
}

void CacheFixture::add_calendar_data(const std::string& data) {
    Statement insert(m_db,
                     "INSERT INTO database2 (collection, key, data) VALUES ('calendars', ?1, ?2)");
    // The counter is shared with items and only grows, so adding the same calendar identifier
    // twice gives two rows instead of a key conflict.
    insert.bind(1, "calendar-" + std::to_string(m_nextKey++), false);
    insert.bind(2, data, true);
    insert.run();
}

void CacheFixture::add_calendar(const std::string& identifier, const std::string& title,
                                const std::optional<std::string>& owner, bool supportsEvents) {
    Value record = dict({{"identifier", text(identifier)},
                         {"title", text(title)},
                         {"supportsEvents", Value(supportsEvents)}});
    if (owner) {
        record = with(record, "owner", text(*owner));
    }
    add_calendar_data(keyed_archive(record));
}

// Writes two rows, or three with raw data. Index columns come from the CacheItem and not from the
// archive, so a test can make the two disagree.
std::int64_t CacheFixture::add_item(const CacheItem& item) {
    const std::string key = "item-" + std::to_string(m_nextKey++);
    Statement row(m_db, "INSERT INTO database2 (collection, key, data) VALUES (?1, ?2, ?3)");
    row.bind(1, item.collection, false);
    row.bind(2, key, false);
    row.bind(3, item.data, true);
    row.run();
    // Has to be read before the next insert on this connection, which may change it.
    const std::int64_t rowid = sqlite3_last_insert_rowid(m_db);

    Statement index(m_db, "INSERT INTO secondaryIndex_index_calendarItems (rowid, hidden,"
                          " isAllDayOrFloating, startDate, recurring, recurrenceEndDate,"
                          " calendarIdentifier) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    index.bind(1, rowid);
    index.bind(2, std::int64_t{item.hidden ? 1 : 0});
    index.bind(3, std::int64_t{item.allDayOrFloating ? 1 : 0});
    index.bind(4, item.start - kAppleEpoch);
    index.bind(5, std::int64_t{item.recurring ? 1 : 0});
    if (item.recurrenceEnd) {
        index.bind(6, *item.recurrenceEnd - kAppleEpoch);
    } else {
        index.bind_null(6);
    }
    index.bind(7, item.calendarIdentifier, false);
    index.run();

    if (item.raw) {
        Statement raw(m_db, "INSERT INTO database2 (collection, key, data) VALUES (?1, ?2, ?3)");
        // Replaces the first letter of the collection, so "calendarItems" gives
        // "dataCalendarItems". The sibling row is found by that name and the same key. An empty
        // collection would make substr throw.
        raw.bind(1, "dataC" + item.collection.substr(1), false);
        raw.bind(2, key, false);
        raw.bind(3, *item.raw, true);
        raw.run();
    }
    return rowid;
}

// Dates, flags and numbers are always present. The four optional texts are added only when set, so
// an absent title and an empty one give different records.
Value item_value(const ItemRecord& record) {
    Value value = dict({{"startDate", date(record.start)},
                        {"endDate", date(record.end)},
                        {"isAllDay", Value(record.isAllDay)},
                        {"exchangeMyResponseType", Value(record.responseType)},
                        {"status", Value(record.status)}});
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"identifier", &record.identifier},
        {"title", &record.title},
        {"notes", &record.notes},
        {"location", &record.location}};
    for (const auto& [key, field] : texts) {
        if (*field) {
            value = with(value, key, text(**field));
        }
    }
    return value;
}

std::string item_archive(const ItemRecord& record) {
    return keyed_archive(item_value(record));
}

ItemRecord meeting_record(const std::string& identifier, const std::string& title, double start,
                          double end, const std::string& notes) {
    ItemRecord record;
    record.identifier = identifier;
    record.title = title;
    record.start = start;
    record.end = end;
    record.notes = notes;
    return record;
}

// The index start is copied from the record; the other index fields keep their defaults: visible,
// timed, not recurring and without raw data.
CacheItem plain_item(const ItemRecord& record, const std::string& calendar) {
    CacheItem item;
    item.data = item_archive(record);
    item.start = record.start;
    item.calendarIdentifier = calendar;
    return item;
}

} // namespace agendafetch::testing
