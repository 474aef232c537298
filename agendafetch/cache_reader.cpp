#include "agendafetch/cache_reader.h"

#include "agendafetch/cache_meeting.h"
#include "agendafetch/calendar_window.h"
#include "agendafetch/failure.h"
#include "agendafetch/ics_expander.h"
#include "agendafetch/keyed_archive.h"
#include "agendafetch/library_setup.h"
#include "agendafetch/meeting_store.h"
#include "agendafetch/ordered_work.h"
#include "agendafetch/snapshot.h"
#include "agendafetch/sqlite_database.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

namespace agendafetch {

namespace {

constexpr const char* kContainerFolder = "85C27NK92C.com.flexibits.fantastical2.mac";
constexpr const char* kDatabaseFile = "Fantastical-8.fcdata";
constexpr const char* kOptionPrefix = "fantastical:";

// How many rows each decoding thread may run ahead of the rows already stored, and how many it
// takes at a time.
constexpr std::size_t kRowsAhead = 32;
constexpr std::size_t kRowsPerBatch = 8;

// Dates run from the year 1 to the year 9999: 0001-01-01 and 10000-01-01 as seconds since 1970.
constexpr double kEarliestDate = -62'135'596'800.0;
constexpr double kLatestDate = 253'402'300'800.0;

constexpr std::string_view kCalendarsQuery = "SELECT data FROM database2 WHERE collection = ?1";

// The raw iCalendar data of an item lives in the row with the same key whose collection is "dataC"
// followed by the item's collection from its second character on; the name is computed by SQLite
// from the row itself, and the window bounds are parameters.
constexpr std::string_view kItemsQuery =
    "SELECT item.data,"
    " (SELECT raw.data FROM database2 AS raw"
    "   WHERE raw.collection = 'dataC' || substr(item.collection, 2) AND raw.key = item.key"
    "   LIMIT 1),"
    " calendarItems.recurring, calendarItems.calendarIdentifier"
    " FROM secondaryIndex_index_calendarItems AS calendarItems"
    " JOIN database2 AS item ON item.rowid = calendarItems.rowid"
    " WHERE calendarItems.hidden = 0 AND calendarItems.isAllDayOrFloating = 0"
    " AND (calendarItems.startDate BETWEEN ?1 AND ?2"
    "   OR (calendarItems.recurring = 1"
    "     AND (calendarItems.recurrenceEndDate IS NULL OR calendarItems.recurrenceEndDate >= ?3)))";

struct ItemRow {
    std::string data;
    std::string raw;
    bool recurring = false;
    std::string calendarIdentifier;
};

// Calendars that hold events, by identifier, in the order their identifiers first appeared.
class CalendarMap {
public:
    void put(std::string identifier, Value record) {
        if (const auto found = m_positions.find(identifier); found != m_positions.end()) {
            m_entries[found->second].second = std::move(record);
            return;
        }
        m_positions.emplace(identifier, m_entries.size());
        m_entries.emplace_back(std::move(identifier), std::move(record));
    }

    [[nodiscard]] const Value* find(const std::string& identifier) const {
        const auto found = m_positions.find(identifier);
        return found == m_positions.end() ? nullptr : &m_entries[found->second].second;
    }

    [[nodiscard]] const std::vector<std::pair<std::string, Value>>& entries() const {
        return m_entries;
    }

private:
    std::vector<std::pair<std::string, Value>> m_entries;
    std::unordered_map<std::string, std::size_t> m_positions;
};

double current_time() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Truth of a column as a loosely typed reader sees it.
bool column_truthy(const SqliteStatement& statement, int column) {
    switch (statement.column_type(column)) {
    case ColumnType::integer:
        return statement.column_integer(column) != 0;
    case ColumnType::real:
        return statement.column_real(column) != 0;
    case ColumnType::text:
    case ColumnType::blob:
        return !statement.column_bytes(column).empty();
    case ColumnType::null:
        break;
    }
    return false;
}

Value decode_calendar(std::string_view data) {
    try {
        Value record = archive(data);
        if (record.dictionary() == nullptr) {
            throw ReadError(Failure::readFailed);
        }
        return record;
    } catch (const ArchiveFailure& failure) {
        const bool unreadable = failure.error() == ArchiveError::unreadable ||
                                failure.error() == ArchiveError::notKeyedArchive;
        throw ReadError(unreadable ? Failure::unsupportedFormat : Failure::readFailed);
    }
}

CalendarMap read_calendars(const SqliteDatabase& database) {
    CalendarMap calendars;
    SqliteStatement statement(database, kCalendarsQuery);
    statement.bind(1, std::string_view("calendars"));
    while (statement.step()) {
        Value record = decode_calendar(statement.column_bytes(0));
        const Value* supportsEvents = record.find("supportsEvents");
        if (supportsEvents == nullptr || !supportsEvents->truthy()) {
            continue;
        }
        const Value* identifier = record.find("identifier");
        if (identifier == nullptr || identifier->text() == nullptr) {
            throw ReadError(Failure::unsupportedFormat);
        }
        std::string key = *identifier->text();
        calendars.put(std::move(key), std::move(record));
    }
    return calendars;
}

// The item rows of the window, read one at a time into buffers the caller keeps. After the last
// row, or a failure, it hands out nothing more: stepping a finished statement would start it over.
class ItemRows {
public:
    ItemRows(const SqliteDatabase& database, const CalendarWindow& window)
        : m_statement(database, kItemsQuery) {
        m_statement.bind(1, window.start() - kAppleEpoch);
        m_statement.bind(2, window.end() - kAppleEpoch);
        m_statement.bind(3, window.now - kAppleEpoch);
    }

    // Throws SqliteError, or ReadError for a row whose calendar identifier is not text.
    bool next(ItemRow& row) {
        if (m_finished) {
            return false;
        }
        m_finished = true;
        if (!m_statement.step()) {
            return false;
        }
        if (m_statement.column_type(3) != ColumnType::text) {
            throw ReadError(Failure::readFailed);
        }
        row.data.assign(m_statement.column_bytes(0));
        row.raw.assign(m_statement.column_bytes(1));
        row.recurring = column_truthy(m_statement, 2);
        row.calendarIdentifier.assign(m_statement.column_bytes(3));
        m_finished = false;
        return true;
    }

private:
    SqliteStatement m_statement;
    bool m_finished = false;
};

bool equals_number(const Value* value, double expected) {
    const std::optional<double> number = value != nullptr ? value->number() : std::nullopt;
    return number && *number == expected;
}

// A calendar item without raw iCalendar data: one meeting from its own fields.
void decode_plain_item(const Value& item, const Value& calendar, const CalendarWindow& window,
                       std::vector<WrittenMeeting>& meetings) {
    const Value* startDate = item.find("startDate");
    const Value* endDate = item.find("endDate");
    if (startDate == nullptr || endDate == nullptr) {
        throw RowError();
    }
    const double start = event_date(*startDate);
    double end = event_date(*endDate);
    if (!window.contains(start) || end < start) {
        return;
    }
    if (end == start) {
        end = start + 60;
    }
    const Value* identifier = item.find("identifier");
    if (identifier == nullptr || identifier->text() == nullptr) {
        throw RowError();
    }
    const Value* title = item.find("title");
    std::string_view titleText = "Meeting";
    if (title != nullptr && !title->is_null()) {
        if (title->text() == nullptr) {
            throw RowError();
        }
        if (!title->text()->empty()) {
            titleText = *title->text();
        }
    }
    std::string linkText;
    bool first = true;
    for (const char* key : {"notes", "location"}) {
        const Value* part = item.find(key);
        if (part != nullptr && part->text() != nullptr) {
            if (!first) {
                linkText += '\n';
            }
            linkText += *part->text();
            first = false;
        }
    }
    meetings.push_back(WrittenMeeting::of(
        make_cache_meeting({*identifier->text(), titleText, start, end, linkText}, calendar)));
}

// What one item row gave: its meetings in the order they were made, and whether it counts as
// skipped.
struct RowOutcome {
    std::vector<WrittenMeeting> meetings;
    bool skipped = false;
};

// Decodes one item row into `outcome.meetings`. Throws RowError for a row that counts as skipped
// (meetings made before that stand) and ReadError for one that ends the read.
void decode_item(const ItemRow& row, const Value& calendar, const CalendarWindow& window,
                 RowOutcome& outcome) {
    Value item;
    try {
        item = archive(row.data);
    } catch (const ArchiveFailure& failure) {
        if (failure.error() == ArchiveError::danglingReference) {
            throw ReadError(Failure::readFailed);
        }
        throw RowError();
    }
    if (item.dictionary() == nullptr) {
        throw ReadError(Failure::readFailed);
    }
    const Value* allDay = item.find("isAllDay");
    if ((allDay != nullptr && allDay->truthy()) ||
        equals_number(item.find("exchangeMyResponseType"), 4) ||
        equals_number(item.find("status"), 3)) {
        return;
    }
    if (!row.raw.empty()) {
        expand_ics(row.raw, calendar, window.now, [&outcome](const Meeting& meeting) {
            outcome.meetings.push_back(WrittenMeeting::of(meeting));
        });
    } else if (row.recurring) {
        outcome.skipped = true;
    } else {
        decode_plain_item(item, calendar, window, outcome.meetings);
    }
}

// Throws ReadError for a row that ends the read.
RowOutcome decode_row(const ItemRow& row, const Value& calendar, const CalendarWindow& window) {
    RowOutcome outcome;
    try {
        decode_item(row, calendar, window, outcome);
    } catch (const RowError&) {
        outcome.skipped = true;
    }
    return outcome;
}

CalendarOption calendar_option(const std::string& identifier, const Value& record) {
    const Value* title = record.find("title");
    const bool named = title != nullptr && title->text() != nullptr && !title->text()->empty();
    return {kOptionPrefix + identifier, named ? *title->text() : std::string("Calendar")};
}

double modification_time(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        throw ReadError(errno == EACCES || errno == EPERM ? Failure::accessDenied
                                                          : Failure::readFailed);
    }
    return static_cast<double>(status.st_mtim.tv_sec) +
           static_cast<double>(status.st_mtim.tv_nsec) / 1e9;
}

} // namespace

std::string default_database_path() {
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable != '\0') {
        home = variable;
    } else if (const passwd* entry = getpwuid(getuid());
               entry != nullptr && entry->pw_dir != nullptr) {
        home = entry->pw_dir;
    } else {
        throw ReadError(Failure::readFailed);
    }
    return home + "/Library/Group Containers/" + kContainerFolder + "/Database/" + kDatabaseFile;
}

std::string read_only_file_uri(const std::string& absolutePath) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : absolutePath) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                           c == '~' || c == '/';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4U];
            uri += hex[byte & 0x0FU];
        }
    }
    return uri + "?mode=ro";
}

double event_date(const Value& date) {
    const Value* time = date.find("NS.time");
    const std::optional<double> seconds = time != nullptr ? time->number() : std::nullopt;
    if (!seconds) {
        throw RowError();
    }
    const double instant = *seconds + kAppleEpoch;
    if (!std::isfinite(instant) || instant < kEarliestDate || instant >= kLatestDate) {
        throw RowError();
    }
    return instant;
}

Snapshot read(const ReadRequest& request) {
    prepare_libraries();
    const CalendarWindow window{request.now.value_or(current_time())};
    const std::string path = request.databasePath.value_or(default_database_path());
    if (!path.starts_with('/')) {
        throw ReadError(Failure::readFailed);
    }

    Snapshot snapshot;
    try {
        const SqliteDatabase database(read_only_file_uri(path), kBusyTimeoutMilliseconds);
        const CalendarMap calendars = read_calendars(database);
        ItemRows rows(database, window);

        // Rows are read while earlier ones are decoded, and decoded side by side but stored in
        // their order, so the snapshot, the skipped count and the failure that ends a read are
        // those of decoding them one after another.
        const Value unknownCalendar(
            Value::Dictionary{Member{"title", Value(std::string("Fantastical"))}});
        const unsigned helpers = request.helperThreads.value_or(default_helper_threads());
        MeetingStore store;
        try {
            run_in_order<ItemRow, RowOutcome>(
                [&rows](ItemRow& row) { return rows.next(row); }, helpers,
                kRowsAhead * (helpers + 1), kRowsPerBatch,
                [&](const ItemRow& row) {
                    if (request.excluded.contains(kOptionPrefix + row.calendarIdentifier)) {
                        return RowOutcome();
                    }
                    const Value* calendar = calendars.find(row.calendarIdentifier);
                    return decode_row(row, calendar != nullptr ? *calendar : unknownCalendar,
                                      window);
                },
                [&](RowOutcome outcome) {
                    for (WrittenMeeting& meeting : outcome.meetings) {
                        store.store(std::move(meeting));
                    }
                    snapshot.skipped += outcome.skipped ? 1 : 0;
                });
        } catch (...) {
            // A row that cannot be read fails the run ahead of any row that fails its decoding,
            // as when every row was read before the first was decoded.
            ItemRow rest;
            while (rows.next(rest)) {
            }
            throw;
        }
        snapshot.events = store.take_sorted();
        snapshot.calendars.reserve(calendars.entries().size());
        for (const auto& [identifier, record] : calendars.entries()) {
            snapshot.calendars.push_back(calendar_option(identifier, record));
        }
    } catch (const SqliteError& error) {
        throw ReadError(failure_for_sqlite(error.result_code()));
    }
    snapshot.checkedAt = window.now;
    snapshot.cacheModifiedAt = modification_time(path);
    return snapshot;
}

} // namespace agendafetch
