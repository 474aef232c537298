/*
 * Checks the command at two levels: the first tests call run_command in process with a fixed time,
 * and the last two start the built program through run_child and look at its exit status and
 * streams. Each test begins with a cache that fill gave the same two meetings, one per calendar.
 * Success is expected as JSON on the output with status 0, failure as a single word on the error
 * stream with status 1. The default location is steered through HOME, in this process for the
 * fixture class and in the child's environment for the program.
 */
#include "agendafetch/command.h"
#include "agendafetch/tests/archive_writer.h"
#include "agendafetch/tests/cache_fixture.h"
#include "agendafetch/tests/child_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace agendafetch {
namespace {

using testing::CacheFixture;
using testing::CacheItem;
using testing::ChildResult;
using testing::ChildRun;
using testing::item_archive;
using testing::ItemRecord;
using testing::run_child;

constexpr double kNow = 1710936000; // 2024-03-20 12:00:00 UTC

// A cache with one meeting whose title and calendar name reach past ASCII.
void fill(CacheFixture& cache, double now) {
    cache.add_calendar("work", "Caf\xc3\xa9 \xf0\x9f\x93\x85");
    cache.add_calendar("home", "Home");
    ItemRecord work;
    work.identifier = "E1";
    work.title = "Stand-up \xe2\x80\x94 \"daily\"";
    // One hour ahead and 30 minutes long: with kNow the meeting runs from 13:00 to 13:30 UTC.
    work.start = now + 3600;
    work.end = now + 5400;
    CacheItem item;
    item.data = item_archive(work);
    item.start = work.start;
    cache.add_item(item);
    // The copy keeps the times, so the two meetings coincide and differ in identifier, title and
    // calendar. The reused item likewise keeps its start.
    ItemRecord home = work;
    home.identifier = "H1";
    home.title = "Dentist";
    item.data = item_archive(home);
    item.calendarIdentifier = "home";
    cache.add_item(item);
}

bool is_ascii(const std::string& text) {
    for (const char c : text) {
        // Where char is signed, bytes above 0x7F are negative and would pass the comparison
        // without the cast.
        if (static_cast<unsigned char>(c) > 0x7F) {
            return false;
        }
    }
    return true;
}

TEST(AgendafetchCommand, PrintsAsciiJsonWithoutATrailingNewline) {
    CacheFixture cache;
    fill(cache, kNow);
    const CommandResult result = run_command({cache.path()}, "", kNow);
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(result.error.empty());
    EXPECT_TRUE(is_ascii(result.output));
    EXPECT_NE(result.output.back(), '\n');
    // In a raw string the backslashes are literal, so this looks for the escapes themselves in the
    // output. U+1F4C5 must appear as the pair d83d dcc5.
    EXPECT_NE(result.output.find(R"("name":"Caf\u00e9 \ud83d\udcc5")"), std::string::npos);
    EXPECT_NE(result.output.find(R"("title":"Stand-up \u2014 \"daily\"")"), std::string::npos);
    const nlohmann::json snapshot = nlohmann::json::parse(result.output);
    EXPECT_EQ(snapshot["events"].size(), 2U);
    // Parsing has to give back the original UTF-8, which shows that the escaping loses nothing.
    EXPECT_EQ(snapshot["calendars"][0]["name"], "Caf\xc3\xa9 \xf0\x9f\x93\x85");
}

TEST(AgendafetchCommand, EmptyInputExcludesNothingAndAJsonArrayExcludes) {
    CacheFixture cache;
    fill(cache, kNow);
    EXPECT_EQ(run_command({cache.path()}, "", kNow).output,
              run_command({cache.path()}, "[]", kNow).output);
    // Exclusions name a calendar as "fantastical:" plus its identifier. The number and the unknown
    // calendar must be passed over without failing the run.
    const CommandResult excluded =
        run_command({cache.path()}, R"(["fantastical:home", 7, "fantastical:other"])", kNow);
    ASSERT_EQ(excluded.status, 0);
    const nlohmann::json snapshot = nlohmann::json::parse(excluded.output);
    ASSERT_EQ(snapshot["events"].size(), 1U);
    EXPECT_EQ(snapshot["events"][0]["calendar"], "Caf\xc3\xa9 \xf0\x9f\x93\x85");
    // Excluding a calendar drops its events but leaves it in the list of calendars.
    EXPECT_EQ(snapshot["calendars"].size(), 2U);
}

TEST(AgendafetchCommand, ReportsUnreadableInputAndRelativePaths) {
    CacheFixture cache;
    // In turn a cut-off array, an object, a bare string, a blank and an array holding a byte that
    // is not valid UTF-8. The blank fails although empty input is accepted.
    for (const char* input : {"[", "{\"a\":1}", "\"fantastical:home\"", " ", "[\"\xff\"]"}) {
        const CommandResult result = run_command({cache.path()}, input, kNow);
        EXPECT_EQ(result.status, 1) << input;
        EXPECT_EQ(result.error, "read_failed\n") << input;
        EXPECT_TRUE(result.output.empty()) << input;
    }
    // The input is valid here, so the error can only come from the path, which is not absolute.
    EXPECT_EQ(run_command({"Fantastical-8.fcdata"}, "[]", kNow).error, "read_failed\n");
}

// Points HOME at a folder holding the cache at its default place.
class AgendafetchDefaultLocation : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("HOME");
        // The optional tells an unset HOME from an empty one, so that TearDown can restore either
        // state.
        m_savedHome = home != nullptr ? std::optional<std::string>(home) : std::nullopt;
        m_database = m_home.path() +
                     "/Library/Group Containers/85C27NK92C.com.flexibits.fantastical2.mac/Database/"
                     "Fantastical-8.fcdata";
        std::filesystem::create_directories(std::filesystem::path(m_database).parent_path());
        fill(m_cache, kNow);
        // The folders must exist first, as copy_file does not create them, and the cache must be
        // filled before it is copied. Tests work on the copy and may delete it.
        std::filesystem::copy_file(m_cache.path(), m_database);
        setenv("HOME", m_home.path().c_str(), 1);
    }
    // HOME belongs to the whole process; left changed, it would point later tests at the temporary
    // folder.
    void TearDown() override {
        if (m_savedHome) {
            setenv("HOME", m_savedHome->c_str(), 1);
        } else {
            unsetenv("HOME");
        }
    }

    testing::TemporaryFolder m_home;
    CacheFixture m_cache;
    std::string m_database;
    std::optional<std::string> m_savedHome;
};

TEST_F(AgendafetchDefaultLocation, NoArgumentOrSeveralUseTheCacheUnderHome) {
    const CommandResult direct = run_command({m_database}, "", kNow);
    ASSERT_EQ(direct.status, 0);
    EXPECT_EQ(run_command({}, "", kNow).output, direct.output);
    // Neither path exists, so equal output shows that several arguments are ignored in favour of
    // the default place.
    EXPECT_EQ(run_command({"/elsewhere/a.fcdata", "/elsewhere/b.fcdata"}, "", kNow).output,
              direct.output);
    // With the file gone the same call has to fail, which proves that the output above came from
    // this copy.
    std::filesystem::remove(m_database);
    EXPECT_EQ(run_command({}, "", kNow).error, "database_unavailable\n");
}

// The built program itself, run as the application runs it.
ChildRun helper_run(std::vector<std::string> arguments, std::string input,
                    const std::string& home) {
    ChildRun run;
    run.program = AGENDAFETCH_BINARY;
    run.arguments = std::move(arguments);
    // This replaces the whole environment, so HOME alone decides the default place and the time
    // zone does not depend on the machine running the test.
    run.environment = {"HOME=" + home, "PATH=/usr/bin:/bin", "TZ=Asia/Jerusalem"};
    run.input = std::move(input);
    return run;
}

TEST(AgendafetchProgram, HonoursTheStreamsContract) {
    CacheFixture cache;
    // The program reads the clock itself, so the meetings lie ahead of the real now.
    fill(cache, static_cast<double>(std::time(nullptr)));

    const ChildResult success = run_child(helper_run({cache.path()}, "[]", cache.folder()));
    // Checked first, because a child killed at the deadline also reports status -1 and would make
    // the later failures misleading.
    ASSERT_FALSE(success.timedOut);
    EXPECT_EQ(success.status, 0);
    EXPECT_TRUE(success.error.empty());
    ASSERT_FALSE(success.output.empty());
    EXPECT_EQ(success.output.front(), '{');
    EXPECT_EQ(success.output.back(), '}');
    EXPECT_TRUE(is_ascii(success.output));
    const nlohmann::json snapshot = nlohmann::json::parse(success.output);
    EXPECT_EQ(snapshot["events"].size(), 2U);

    const ChildResult missing =
        run_child(helper_run({cache.folder() + "/missing.fcdata"}, "", cache.folder()));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.error, "database_unavailable\n");
    EXPECT_TRUE(missing.output.empty());

    const ChildResult badInput = run_child(helper_run({cache.path()}, "not json", cache.folder()));
    EXPECT_EQ(badInput.status, 1);
    EXPECT_EQ(badInput.error, "read_failed\n");

    // No argument sends the program to the default place under the fixture's folder, where no
    // database was put.
    const ChildResult noDefault = run_child(helper_run({}, "", cache.folder()));
    EXPECT_EQ(noDefault.status, 1);
    EXPECT_EQ(noDefault.error, "database_unavailable\n");
}

TEST(AgendafetchProgram, FailsWithAWordWhenNobodyReadsItsOutput) {
    CacheFixture cache;
    fill(cache, static_cast<double>(std::time(nullptr)));
    ChildRun run = helper_run({cache.path()}, "", cache.folder());
    run.closeOutput = true;
    const ChildResult result = run_child(run);
    // Status 1 means the program noticed the failed write and exited by itself; death by SIGPIPE
    // would give -1 and no word on the error stream.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.error, "read_failed\n");
}

} // namespace
} // namespace agendafetch
