/*
 * Checks reading a calendar cache from database file to finished JSON. Most tests fill a
 * CacheFixture, read it at one fixed time, pass the result through write_snapshot and compare the
 * parsed text; tests of whole-run failures compare the Failure carried by ReadError instead.
 * Broken input has two outcomes that the tests keep apart: a bad row may only raise the "skipped"
 * count, or it may end the read. A last test covers date conversion alone.
 */
#include "agendafetch/cache_reader.h"
#include "agendafetch/failure.h"
#include "agendafetch/meeting.h"
#include "agendafetch/tests/archive_writer.h"
#include "agendafetch/tests/cache_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace agendafetch {
namespace {

using Json = nlohmann::ordered_json;
using testing::CacheFixture;
using testing::CacheItem;
using testing::dict;
using testing::item_archive;
using testing::item_value;
using testing::ItemRecord;
using testing::keyed_archive;
using testing::plain_item;
using testing::text;
using testing::with;

constexpr double kNow = 1710936000; // 2024-03-20 12:00:00 UTC

// Fields not set here keep the ItemRecord defaults, which pass the filters, so a test changes only
// the field it is about.
ItemRecord record(const std::string& identifier, double start, double end,
                  const std::string& title = "Standup") {
    ItemRecord result;
    result.identifier = identifier;
    result.title = title;
    result.start = start;
    result.end = end;
    return result;
}

// An item whose archive refers past its object table, which fails the whole read.
CacheItem dangling_reference_item() {
    // The index row keeps a start inside the window, so the item is selected and its archive is
    // really decoded.
    CacheItem item = plain_item(record("x", kNow + 100, kNow + 200));
    // The table holds one object, so 0 is the only valid index and the root's 5 points outside it.
    item.data =
        testing::property_list_bytes(dict({{"$top", dict({{"root", Value(Value::Uid{5})}})},
                                           {"$objects", Value(Value::Array{text("$null")})}}),
                                     testing::PlistFormat::binary);
    return item;
}

// Joins the pieces in the order they arrive, which gives text that can be compared byte for byte.
std::string snapshot_text(const ReadRequest& request) {
    std::string text;
    write_snapshot(read(request), [&text](std::string_view piece) { text += piece; });
    return text;
}

// Text that is not valid JSON makes the parser throw and fails the test, so each use also checks
// the writer.
Json read_json(const ReadRequest& request) {
    return Json::parse(snapshot_text(request));
}

// Excluded calendars are named as the snapshot lists them, with the "fantastical:" prefix.
Json read_cache(const CacheFixture& cache, std::unordered_set<std::string> excluded = {}) {
    return read_json({cache.path(), std::move(excluded), kNow});
}

// Exceptions other than ReadError pass through and fail the test.
Failure failure_of(const ReadRequest& request) {
    try {
        (void)read(request);
    } catch (const ReadError& error) {
        return error.failure();
    }
    // This is what fails the test when nothing was thrown. The value returned after it is only a
    // filler and may well equal the failure the caller expects.
    ADD_FAILURE() << "read succeeded";
    return Failure::readFailed;
}

Failure failure_of(const CacheFixture& cache) {
    return failure_of({cache.path(), {}, kNow});
}

std::vector<std::string> titles(const Json& snapshot) {
    std::vector<std::string> result;
    for (const Json& event : snapshot["events"]) {
        result.push_back(event["title"].get<std::string>());
    }
    return result;
}

// Makes a calendar with a single one-hour event whose UID is also its title, so titles show which
// document an event came from. `extra` goes inside the event and must end each of its lines with
// CRLF.
std::string ics(const std::string& uid, const std::string& start, const std::string& extra = "") {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + uid +
           "\r\nDTSTART:" + start + "\r\nDURATION:PT1H\r\n" + extra +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The order of keys can be checked because ordered_json keeps members as they were written.
TEST(ReadCache, WritesTheSnapshotKeysInOrderForAnEmptyCache) {
    CacheFixture cache;
    const Json snapshot = read_cache(cache);
    std::vector<std::string> keys;
    for (const auto& [key, value] : snapshot.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"events", "calendars", "skipped", "checkedAt",
                                              "cacheModifiedAt"}));
    EXPECT_TRUE(snapshot["events"].empty());
    EXPECT_TRUE(snapshot["calendars"].empty());
    EXPECT_EQ(snapshot["skipped"], 0);
    EXPECT_EQ(snapshot["checkedAt"].get<double>(), kNow);
    struct stat status {};
    ASSERT_EQ(stat(cache.path().c_str(), &status), 0);
    // The file time is expected with its fraction: whole seconds plus nanoseconds divided by 1e9.
    EXPECT_DOUBLE_EQ(snapshot["cacheModifiedAt"].get<double>(),
                     static_cast<double>(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec / 1e9);
}

// "work" keeps its first place but takes the name from its later record. "tasks" does not support
// events and is left out. "home" has no title and is listed as "Calendar", and its integer 1
// counts as true for supportsEvents.
TEST(ReadCache, ListsEventCalendarsInFirstSeenOrderWithTheLatestRecord) {
    CacheFixture cache;
    cache.add_calendar("work", "Work");
    cache.add_calendar("tasks", "Reminders", std::nullopt, false);
    cache.add_calendar_data(keyed_archive(
        dict({{"identifier", text("home")}, {"supportsEvents", Value(std::int64_t{1})}})));
    cache.add_calendar("work", "Work (renamed)");
    const Json snapshot = read_cache(cache);
    EXPECT_EQ(snapshot["calendars"],
              Json::parse(
                  R"json([{"id":"fantastical:work","name":"Work (renamed)","account":"Fantastical"},
                          {"id":"fantastical:home","name":"Calendar","account":"Fantastical"}])json"));
}

TEST(ReadCache, TurnsAPlainItemIntoAMeeting) {
    CacheFixture cache;
    cache.add_calendar("work", "Work");
    ItemRecord item = record("E1", kNow + 3600, kNow + 7200, "Design review");
    // Both the notes and the location hold a link; the join link expected below is the one from
    // the location, without the room text after it.
    item.notes = "Agenda: https://docs.example.com/a";
    item.location = "https://acme.zoom.us/j/5 (room 2)";
    cache.add_item(plain_item(item));
    const Json snapshot = read_cache(cache);
    ASSERT_EQ(snapshot["events"].size(), 1U);
    // The identifier is computed with identity from the record's identifier and start, so the test
    // does not fix its format.
    const Json expected = {{"id", *identity("E1", kNow + 3600)},
                           {"title", "Design review"},
                           {"start", kNow + 3600},
                           {"end", kNow + 7200},
                           {"calendar", "Work"},
                           {"joinURL", "https://acme.zoom.us/j/5"},
                           {"source", "fantastical"},
                           {"cancelled", false},
                           {"allDay", false}};
    EXPECT_EQ(snapshot["events"][0], expected);
    EXPECT_EQ(snapshot["skipped"], 0);
}

// The window runs from 120 seconds before the read time to 1,209,600 seconds (14 days) after it.
// Items exactly on an edge are kept, and those half a second beyond are dropped without being
// counted as skipped.
TEST(ReadCache, KeepsPlainItemsInsideTheWindowBothEndsIncluded) {
    CacheFixture cache;
    cache.add_item(plain_item(record("early-edge", kNow - 120, kNow, "early edge")));
    cache.add_item(plain_item(record("late-edge", kNow + 1209600, kNow + 1209660, "late edge")));
    cache.add_item(plain_item(record("too-early", kNow - 120.5, kNow, "too early")));
    cache.add_item(plain_item(record("too-late", kNow + 1209600.5, kNow + 1209700, "too late")));
    // The index start decides what is read; the archived start decides what is kept.
    CacheItem disagreeing = plain_item(record("moved", kNow - 3600, kNow, "moved"));
    // The index start of kNow gets this item read, but its archived start, an hour earlier, is
    // before the window, so it is dropped.
    disagreeing.start = kNow;
    cache.add_item(disagreeing);
    const Json snapshot = read_cache(cache);
    EXPECT_EQ(titles(snapshot), (std::vector<std::string>{"early edge", "late edge"}));
    EXPECT_EQ(snapshot["skipped"], 0);
}

// Five items go in and four come out, because the one that ends before it starts is dropped
// without being counted. The starts differ, so the order of the events below is fixed.
TEST(ReadCache, AppliesThePlainItemRules) {
    CacheFixture cache;
    cache.add_item(plain_item(record("zero", kNow + 100, kNow + 100, "zero length")));
    cache.add_item(
        plain_item(record("backwards", kNow + 200, kNow + 100, "ends before it starts")));
    ItemRecord untitled = record("untitled", kNow + 300, kNow + 400, "");
    // Added with an empty title first, then changed to have none; both must come out as "Meeting".
    cache.add_item(plain_item(untitled));
    untitled.identifier = "no-title";
    untitled.title.reset();
    untitled.start = kNow + 500;
    untitled.end = kNow + 600;
    cache.add_item(plain_item(untitled));
    cache.add_item(plain_item(record("long", kNow + 700, kNow + 800, std::string(1500, 'x'))));
    const Json snapshot = read_cache(cache);
    ASSERT_EQ(snapshot["events"].size(), 4U);
    // An item of zero length gets one minute: it starts at kNow + 100 and ends at kNow + 160.
    EXPECT_EQ(snapshot["events"][0]["end"].get<double>(), kNow + 160);
    EXPECT_EQ(snapshot["events"][1]["title"], "Meeting");
    EXPECT_EQ(snapshot["events"][2]["title"], "Meeting");
    // The title of 1,500 characters is cut to 1,000.
    EXPECT_EQ(snapshot["events"][3]["title"], std::string(1000, 'x'));
    // No calendar record was added for "work", so the events fall back to this name.
    EXPECT_EQ(snapshot["events"][0]["calendar"], "Fantastical");
    EXPECT_EQ(snapshot["skipped"], 0);
}

// Each dropped item has one reason of its own to be left out, so a filter that stops working shows
// up as an extra title. None of them may raise the skipped count, which is for items that could
// not be decoded.
TEST(ReadCache, LeavesOutDeclinedCancelledAllDayHiddenAndExcludedItemsWithoutCounting) {
    CacheFixture cache;
    cache.add_calendar("work", "Work");
    cache.add_calendar("private", "Private");
    ItemRecord declined = record("declined", kNow + 100, kNow + 200);
    declined.responseType = 4;
    cache.add_item(plain_item(declined));
    ItemRecord cancelled = record("cancelled", kNow + 100, kNow + 200);
    cancelled.status = 3;
    cache.add_item(plain_item(cancelled));
    ItemRecord allDay = record("all-day", kNow + 100, kNow + 200);
    allDay.isAllDay = true;
    cache.add_item(plain_item(allDay));
    CacheItem hidden = plain_item(record("hidden", kNow + 100, kNow + 200));
    hidden.hidden = true;
    cache.add_item(hidden);
    CacheItem floating = plain_item(record("floating", kNow + 100, kNow + 200));
    floating.allDayOrFloating = true;
    cache.add_item(floating);
    CacheItem excludedRecurring;
    // This would count as skipped if it were decoded. The zero expected below shows that exclusion
    // is decided before the archive is looked at.
    excludedRecurring.data = "not even an archive";
    excludedRecurring.calendarIdentifier = "private";
    excludedRecurring.recurring = true;
    cache.add_item(excludedRecurring);
    cache.add_item(plain_item(record("private", kNow + 100, kNow + 200, "private"), "private"));
    cache.add_item(plain_item(record("kept", kNow + 100, kNow + 200, "kept")));

    // The second entry matches no calendar in this cache and must do no harm.
    const Json snapshot = read_cache(cache, {"fantastical:private", "mac-calendar-id"});
    EXPECT_EQ(titles(snapshot), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(snapshot["skipped"], 0);
    // An excluded calendar is still listed, so it can be offered for inclusion again.
    EXPECT_EQ(snapshot["calendars"].size(), 2U);
}

// Items with raw data take their meetings from it and not from the archived record. The later
// items are copies of `weekly` with one or two fields changed, so each shows the effect of that
// change.
TEST(ReadCache, ExpandsRawDataAndCountsRecurringItemsWithoutIt) {
    CacheFixture cache;
    cache.add_calendar("work", "Work", "me@example.com");
    CacheItem weekly;
    weekly.data = item_archive(record("ignored", kNow - 86400 * 30, kNow - 86400 * 30 + 3600));
    weekly.raw = ics("weekly", "20240101T100000Z", "RRULE:FREQ=WEEKLY\r\n");
    // The index start is 30 days back, far outside the window; the item is still read because it
    // recurs.
    weekly.start = kNow - 86400 * 30;
    weekly.recurring = true;
    cache.add_item(weekly);

    CacheItem withoutRaw = weekly;
    // A recurring item cannot be expanded without raw data. This one and the one with empty raw
    // data make up the two skipped items expected below.
    withoutRaw.raw.reset();
    cache.add_item(withoutRaw);
    CacheItem emptyRaw = weekly;
    emptyRaw.raw = "";
    cache.add_item(emptyRaw);

    CacheItem ended = weekly;
    ended.raw = ics("ended", "20240101T100000Z", "RRULE:FREQ=DAILY\r\n");
    // The recurrence ended one second before the read time, so the daily series adds nothing,
    // though its rule has no end of its own.
    ended.recurrenceEnd = kNow - 1;
    cache.add_item(ended);
    CacheItem running = ended;
    running.raw = ics("running", "20240320T140000Z");
    // A recurrence end equal to the read time still counts as running. Its raw data holds a single
    // event two hours after the read time.
    running.recurrenceEnd = kNow;
    cache.add_item(running);

    CacheItem declined = weekly;
    // The attendee is the owner given to the calendar above, so this refusal applies to the
    // reader's user, and the item is dropped without being counted.
    declined.raw =
        ics("declined", "20240321T100000Z", "ATTENDEE;PARTSTAT=DECLINED:mailto:me@example.com\r\n");
    cache.add_item(declined);

    const Json snapshot = read_cache(cache);
    // 2024-01-01 was a Monday: Mondays 03-25 and 04-01 fall in the window.
    EXPECT_EQ(titles(snapshot), (std::vector<std::string>{"running", "weekly", "weekly"}));
    EXPECT_EQ(snapshot["events"][1]["calendar"], "Work");
    EXPECT_EQ(snapshot["skipped"], 2);
}

// Raw data may be stored in an LZFSE stream. One item uses a minimal stream made by hand, the
// other a large file whose content must be refused and counted as skipped.
TEST(ReadCache, ReadsCompressedRawDataAndRefusesDataThatFillsTheBuffer) {
    CacheFixture cache;
    const std::string plain = ics("stored", "20240321T100000Z");
    CacheItem stored;
    stored.data = item_archive(record("stored", kNow, kNow + 60));
    stored.start = kNow + 100;
    // An uncompressed LZFSE block: its marker, the length in four bytes, the bytes as they are,
    // then the end-of-stream marker.
    std::string stream = "bvx-";
    for (int shift = 0; shift < 32; shift += 8) {
        // Writes the length lowest byte first: 300, or 0x12C, would become 2C 01 00 00.
        stream += static_cast<char>((plain.size() >> shift) & 0xFF);
    }
    stored.raw = stream + plain + "bvx$";
    cache.add_item(stored);

    std::ifstream file(std::string(AGENDAFETCH_LZFSE_FIXTURES) + "/text-8000000.lzfse",
                       std::ios::binary);
    CacheItem full = stored;
    full.raw = std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A missing file would read as an empty string, so this makes sure that the large stream is
    // really what gets tested.
    ASSERT_GT(full.raw->size(), 1000000U);
    cache.add_item(full);

    const Json snapshot = read_cache(cache);
    // The archived record is titled "Standup", so this title shows that the raw data is used for
    // an item that does not recur, too.
    EXPECT_EQ(titles(snapshot), (std::vector<std::string>{"stored"}));
    EXPECT_EQ(snapshot["skipped"], 1);
}

// Ten items are broken in different ways and one is good. The good one comes last, so it also
// shows that a broken item does not stop the rows after it.
TEST(ReadCache, CountsEachUndecodableItemOnce) {
    CacheFixture cache;
    cache.add_calendar("long", std::string(1001, 'L'));
    const Value good = item_value(record("good", kNow + 100, kNow + 200, "good"));
    auto add = [&](const std::string& data, const std::string& calendar = "work") {
        CacheItem item;
        item.data = data;
        item.start = kNow + 100;
        item.calendarIdentifier = calendar;
        cache.add_item(item);
    };
    add("garbage");
    add(keyed_archive(with(good, "startDate", std::nullopt)));
    add(keyed_archive(with(good, "endDate", dict({{"NS.time", text("soon")}}))));
    // The date is a number, but one far out of range, which has to be refused and not turned into
    // a time.
    add(keyed_archive(with(good, "startDate", dict({{"NS.time", Value(1e300)}}))));
    add(keyed_archive(with(good, "identifier", std::nullopt)));
    add(keyed_archive(with(good, "identifier", Value(std::int64_t{7}))));
    add(keyed_archive(with(good, "title", Value(std::int64_t{7}))));
    // The archive is the good one; the only difference is the calendar, whose name of 1,001
    // characters makes the item count as skipped.
    add(keyed_archive(good), "long");
    // An item whose references loop.
    add(testing::property_list_bytes(
        dict({{"$top", dict({{"root", Value(Value::Uid{1})}})},
              {"$objects",
               Value(Value::Array{text("$null"), dict({{"self", Value(Value::Uid{1})}})})}}),
        testing::PlistFormat::binary));
    CacheItem undecodableRaw;
    undecodableRaw.data = keyed_archive(good);
    // The archived record alone would give a meeting, but raw data that cannot be read makes the
    // item fail; the reader does not fall back to the record.
    undecodableRaw.raw = "neither iCalendar nor compressed";
    undecodableRaw.start = kNow + 100;
    cache.add_item(undecodableRaw);
    add(keyed_archive(good));

    const Json snapshot = read_cache(cache);
    EXPECT_EQ(titles(snapshot), (std::vector<std::string>{"good"}));
    EXPECT_EQ(snapshot["skipped"], 10);
}

// Both records named "A" have the same start and therefore the same id. A and B start together, so
// their order shows that the later record took the earlier one's place: appended at the end, it
// would come after B.
TEST(ReadCache, ALaterRecordWithTheSameIdReplacesTheEarlierInPlace) {
    CacheFixture cache;
    cache.add_item(plain_item(record("A", kNow + 100, kNow + 200, "first A")));
    cache.add_item(plain_item(record("B", kNow + 100, kNow + 300, "B")));
    cache.add_item(plain_item(record("C", kNow + 50, kNow + 300, "C")));
    cache.add_item(plain_item(record("A", kNow + 100, kNow + 400, "second A")));
    const Json snapshot = read_cache(cache);
    EXPECT_EQ(titles(snapshot), (std::vector<std::string>{"C", "second A", "B"}));
}

// A cache of every kind of row: plain items, series in zones the documents define themselves,
// undecodable rows and records that replace earlier ones.
void add_mixed_rows(CacheFixture& cache, int rows) {
    // One transaction for the whole batch; without it, each insert would be a commit of its own.
    cache.begin();
    cache.add_calendar("work", "Work", "me@example.com");
    for (int index = 0; index < rows; ++index) {
        const std::string name = "item " + std::to_string(index);
        // Starts repeat every 50 rows, ten minutes apart, so many events tie when sorted and their
        // order depends on the rows being taken in sequence.
        const double start = kNow + 600.0 * (index % 50);
        CacheItem item =
            plain_item(record(index % 13 == 12 ? "item 3" : name, start, start + 1800, name));
        // Tested first, so a row that fits both patterns, such as 38, is garbage and not a series.
        if (index % 7 == 3) {
            item.data = "garbage";
        } else if (index % 11 == 5) {
            // Gives three zones with offsets of 0, 1 and 2 hours, each defined again in several
            // documents. A series runs daily from 1 March and has 14 meetings in the window.
            const std::string zone = "Custom/Zone" + std::to_string(index % 3);
            item.raw = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:" + zone +
                       "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0" +
                       std::to_string(index % 3) + "00\r\nTZOFFSETTO:+0" +
                       std::to_string(index % 3) +
                       "00\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:" + name +
                       "\r\nSUMMARY:" + name + "\r\nDTSTART;TZID=" + zone +
                       ":20240301T090000\r\nDURATION:PT30M\r\nRRULE:FREQ=DAILY\r\n"
                       "END:VEVENT\r\nEND:VCALENDAR\r\n";
            item.recurring = true;
        }
        cache.add_item(item);
    }
    cache.commit();
}

// A read without helpers is the reference, and reads with one and five helpers must give exactly
// the same text. Comparing text and not parsed values also covers the order of events and the way
// numbers are written.
TEST(ReadCache, DecodingOnSeveralThreadsGivesTheSnapshotOfOne) {
    CacheFixture cache;
    add_mixed_rows(cache, 400);
    const Json alone = read_json({cache.path(), {}, kNow, 0U});
    EXPECT_GT(alone["events"].size(), 400U);
    // Rows 3, 10, 17 and so on up to 395 are garbage, which makes 57 of the 400.
    EXPECT_EQ(alone["skipped"], 57);
    for (const unsigned helpers : {1U, 5U}) {
        EXPECT_EQ(snapshot_text({cache.path(), {}, kNow, helpers}),
                  snapshot_text({cache.path(), {}, kNow, 0U}))
            << helpers;
    }

    // A row that ends the read ends it whichever thread decodes it.
    cache.add_item(dangling_reference_item());
    // More rows follow the broken one, so helpers still have work at hand when the failure comes
    // up.
    add_mixed_rows(cache, 100);
    for (const unsigned helpers : {0U, 1U, 5U}) {
        EXPECT_EQ(failure_of({cache.path(), {}, kNow, helpers}), Failure::readFailed) << helpers;
    }
}

// The path goes to SQLite as a URI, where "?" would start the query and "#" the fragment. The
// folder name holds both, as well as a space, a character outside ASCII and a literal "%25" that
// must not be decoded to "%".
TEST(ReadCache, FindsTheDatabaseBehindAnEncodedFileUri) {
    CacheFixture cache;
    const std::string folder = cache.folder() + "/Group Containers?#%25 \xc3\xa9";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(cache.path(), folder + "/Fantastical-8.fcdata");
    EXPECT_TRUE(read({folder + "/Fantastical-8.fcdata", {}, kNow}).events.empty());
    // Slashes stay as they are, while the space, "?", "#" and "%" are each percent-encoded before
    // the read-only mode is added.
    EXPECT_EQ(read_only_file_uri("/a b/c?d#e%f"), "file:///a%20b/c%3Fd%23e%25f?mode=ro");
}

TEST(ReadCache, SeesRowsStillInTheWriteAheadLog) {
    CacheFixture cache;
    // With automatic checkpoints off, the new row stays in the log and is not copied to the main
    // file.
    cache.execute("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    cache.add_item(plain_item(record("fresh", kNow + 100, kNow + 200, "fresh")));
    // Makes sure the log is there while the fixture's connection is open; closing the last
    // connection would normally fold it into the database and delete it.
    ASSERT_TRUE(std::filesystem::exists(cache.path() + "-wal"));
    EXPECT_EQ(titles(read_cache(cache)), (std::vector<std::string>{"fresh"}));
}

// Covers conditions that end the read instead of raising the skipped count, and which kind of
// failure each one reports.
TEST(ReadCache, ClassifiesWholeRunFailures) {
    {
        CacheFixture cache;
        EXPECT_EQ(failure_of({cache.folder() + "/missing.fcdata", {}, kNow}),
                  Failure::databaseUnavailable);
        // A relative path is a failed read and not an unavailable database, unlike the missing
        // absolute path above.
        EXPECT_EQ(failure_of({"relative/Fantastical-8.fcdata", {}, kNow}), Failure::readFailed);
        std::ofstream(cache.folder() + "/text.fcdata") << "This is not a database, just text.";
        EXPECT_EQ(failure_of({cache.folder() + "/text.fcdata", {}, kNow}), Failure::readFailed);
    }
    {
        CacheFixture cache;
        // The file opens as a database, but a table the reader needs is gone, which is reported as
        // unavailable.
        cache.execute("DROP TABLE secondaryIndex_index_calendarItems");
        EXPECT_EQ(failure_of(cache), Failure::databaseUnavailable);
    }
    struct Case {
        const char* name;
        std::string calendarData;
        Failure failure;
    };
    // The identifier and supportsEvents are in order, so only the object's reference to itself can
    // make this record fail.
    Value::Array loop{text("$null"), dict({{"identifier", text("x")},
                                           {"supportsEvents", Value(true)},
                                           {"self", Value(Value::Uid{1})}})};
    // Calendar records are judged more strictly than items: garbage or a looping reference only
    // skips an item, but here it ends the read.
    const Case calendarCases[] = {
        {"no identifier",
         keyed_archive(dict({{"title", text("Work")}, {"supportsEvents", Value(true)}})),
         Failure::unsupportedFormat},
        {"no archive", "garbage", Failure::unsupportedFormat},
        {"too deep",
         testing::property_list_bytes(dict({{"$top", dict({{"root", Value(Value::Uid{1})}})},
                                            {"$objects", Value(std::move(loop))}}),
                                      testing::PlistFormat::binary),
         Failure::readFailed},
        {"root not a dictionary", keyed_archive(text("calendar")), Failure::readFailed},
    };
    for (const Case& c : calendarCases) {
        SCOPED_TRACE(c.name);
        CacheFixture cache;
        cache.add_calendar_data(c.calendarData);
        EXPECT_EQ(failure_of(cache), c.failure) << c.name;
    }
    {
        SCOPED_TRACE("reference past the object table");
        CacheFixture cache;
        cache.add_item(dangling_reference_item());
        EXPECT_EQ(failure_of(cache), Failure::readFailed);
    }
    {
        SCOPED_TRACE("item root not a dictionary");
        CacheFixture cache;
        CacheItem listRoot = plain_item(record("x", kNow + 100, kNow + 200));
        // This is a well-formed archive whose root is text. It ends the read, while an item that
        // is no archive at all is only skipped.
        listRoot.data = keyed_archive(text("an item"));
        cache.add_item(listRoot);
        EXPECT_EQ(failure_of(cache), Failure::readFailed);
    }
    {
        SCOPED_TRACE("calendar identifier not text");
        CacheFixture cache;
        const std::int64_t rowid = cache.add_item(plain_item(record("x", kNow + 100, kNow + 200)));
        // The value is written as a blob, which SQLite does not convert even in a TEXT column, so
        // the reader meets a type it does not expect.
        cache.execute("UPDATE secondaryIndex_index_calendarItems SET calendarIdentifier = x'3432' "
                      "WHERE rowid = " +
                      std::to_string(rowid));
        EXPECT_EQ(failure_of(cache), Failure::readFailed);
    }
}

TEST(ReadCache, GivesUpOnALockHeldBeyondTheBusyTimeout) {
    CacheFixture cache;
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(cache.path().c_str(), &writer), SQLITE_OK);
    // An exclusive transaction keeps other connections from reading in the fixture's default
    // journal mode. The lock is held for the whole read, so the test takes as long as the busy
    // timeout.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(failure_of(cache), Failure::databaseUnavailable);
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

TEST(ReadCache, AFileThatCannotBeOpenedIsUnavailable) {
    // Root can open the file whatever its mode, so the read would succeed.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not apply to root";
    }
    CacheFixture cache;
    // The fixture's own connection is already open and is not affected; only the reader's new one
    // is refused.
    ASSERT_EQ(chmod(cache.path().c_str(), 0), 0);
    EXPECT_EQ(failure_of(cache), Failure::databaseUnavailable);
}

TEST(ReadCache, NeverChangesTheDatabaseFile) {
    CacheFixture cache;
    cache.add_item(plain_item(record("E1", kNow + 100, kNow + 200)));
    // Reads the whole file afresh on each call, so the comparison covers every byte and not just
    // the rows.
    auto contents = [&] {
        std::ifstream file(cache.path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    const std::string before = contents();
    const Json first = read_cache(cache);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(read_cache(cache), first);
}

// "NS.time" may be a real or an integer and may be negative for times before 2001: 978307200 - 20
// gives 978307180.
TEST(EventDate, AddsTheReferenceDateToNsTime) {
    EXPECT_EQ(event_date(dict({{"NS.time", Value(10.5)}})), 978307210.5);
    EXPECT_EQ(event_date(dict({{"NS.time", Value(std::int64_t{-20})}})), 978307180.0);
    // In turn: no "NS.time" at all, a boolean, digits held as text, a number out of range, and a
    // value that is not a dictionary. Each must throw RowError, the error for a single row.
    for (const Value& broken :
         {dict({}), dict({{"NS.time", Value(true)}}), dict({{"NS.time", text("1")}}),
          dict({{"NS.time", Value(1e12)}}), text("2024-03-20")}) {
        EXPECT_THROW((void)event_date(broken), RowError);
    }
}

} // namespace
} // namespace agendafetch
