#pragma once

#include "agendafetch/value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;

namespace agendafetch::testing {

// A temporary folder removed with everything in it when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// One calendar item as the cache stores it: its archived record, the index row, and optional raw
// iCalendar data in the sibling row.
struct CacheItem {
    // The archived record (keyed archive bytes).
    std::string data;
    // Raw iCalendar data as stored (plain or compressed); no sibling row when absent.
    std::optional<std::string> raw;
    std::string calendarIdentifier = "work";
    // Index start, seconds since 1970 (stored counted from 2001).
    double start = 0;
    bool recurring = false;
    // Index recurrence end, seconds since 1970; null when absent.
    std::optional<double> recurrenceEnd;
    bool hidden = false;
    bool allDayOrFloating = false;
    std::string collection = "calendarItems";
};

// A cache database with the two tables the reader uses, laid out as the calendar app lays them
// out (a unique index on collection and key). The application's tests write theirs with it too.
class CacheFixture {
public:
    // In a temporary folder of its own, removed with the object.
    CacheFixture();
    // At `path`, in a folder that exists; the file stays when the object goes.
    explicit CacheFixture(const std::string& path);
    ~CacheFixture();
    CacheFixture(const CacheFixture&) = delete;
    CacheFixture& operator=(const CacheFixture&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] const std::string& folder() const { return m_folder; }

    // A calendar row holding `data` (normally a keyed archive).
    void add_calendar_data(const std::string& data);
    // A calendar record archived: identifier, title, owner and supportsEvents.
    void add_calendar(const std::string& identifier, const std::string& title,
                      const std::optional<std::string>& owner = std::nullopt,
                      bool supportsEvents = true);
    // Returns the item's rowid.
    std::int64_t add_item(const CacheItem& item);

    // Runs SQL as it is, for tests that break the layout on purpose.
    void execute(const std::string& sql);

    // Many inserts at once run much faster in one transaction.
    void begin();
    void commit();

private:
    void create();

    std::unique_ptr<TemporaryFolder> m_temporary;
    std::string m_path;
    std::string m_folder;
    sqlite3* m_db = nullptr;
    std::int64_t m_nextKey = 1;
};

// The archived record of a calendar item; absent fields are left out of the record.
struct ItemRecord {
    std::optional<std::string> identifier = "item-1";
    std::optional<std::string> title = "Standup";
    double start = 0;
    double end = 0;
    std::optional<std::string> notes;
    std::optional<std::string> location;
    bool isAllDay = false;
    std::int64_t responseType = 0;
    std::int64_t status = 1;
};

[[nodiscard]] Value item_value(const ItemRecord& record);
[[nodiscard]] std::string item_archive(const ItemRecord& record);
// A timed meeting's record with its title and notes.
[[nodiscard]] ItemRecord meeting_record(const std::string& identifier, const std::string& title,
                                        double start, double end, const std::string& notes);
// A timed item of `calendar` that does not recur, its index row agreeing with its record.
[[nodiscard]] CacheItem plain_item(const ItemRecord& record, const std::string& calendar = "work");

} // namespace agendafetch::testing
