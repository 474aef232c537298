// The snapshot is written piece by piece instead of being built as a JSON document and dumped.
// These tests hold the streamed text to the document's dump, byte for byte: for single strings and
// numbers, and for whole snapshots of generated caches decoded on one thread and on several.
#include "agendafetch/cache_reader.h"
#include "agendafetch/json_text.h"
#include "agendafetch/snapshot.h"
#include "agendafetch/tests/child_process.h"
#include "agendafetch/tests/generated_cache.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace agendafetch {
namespace {

using Json = nlohmann::ordered_json;
using testing::generated_cache;
using testing::GeneratedCacheOptions;

// Given both to the cache generator and to the in-process reads, so the repeated reads of one
// cache share the same moment and their output can be compared byte for byte.
constexpr double kNow = 1710936000.25; // 2024-03-20 12:00:00.25 UTC

// The document's own serialisation: ASCII output, text that is not UTF-8 refused.
std::string dumped(const Json& value) {
    // -1 means no line breaks or indentation, true escapes everything outside ASCII, and strict
    // throws a type_error on invalid UTF-8 instead of replacing or dropping it.
    return value.dump(-1, ' ', true, Json::error_handler_t::strict);
}

TEST(JsonText, EscapesStringsAsTheDocumentDumpDoes) {
    // Bytes 0x01 to 0x7F cover the control characters, the quote, the backslash and DEL. NUL has
    // its own case below, built with an explicit length of 12 because a plain C string would end
    // at it.
    std::string everyLowByte;
    for (int byte = 1; byte < 0x80; ++byte) {
        everyLowByte += static_cast<char>(byte);
    }
    const std::vector<std::string> cases = {
        "",
        "plain words / with a slash",
        everyLowByte,
        std::string("nul \0 inside", 12),
        "quote \" backslash \\ tab \t newline \n return \r feed \f back \b",
        "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xEF\xBF\xBF",        // U+0080, U+07FF, U+0800, U+FFFF
        "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF \xF0\x9F\x93\x85", // U+10000, U+10FFFF, an emoji
        "Caf\xC3\xA9 \xE2\x80\x94 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE4\xBC\x9A",
    };
    for (const std::string& text : cases) {
        std::string streamed;
        append_json_string(streamed, text);
        EXPECT_EQ(streamed, dumped(Json(text))) << text;
    }
}

TEST(JsonText, RefusesTextThatIsNotUtf8AsTheDocumentDumpDoes) {
    // Each case breaks UTF-8 differently: a lone continuation byte, a lead byte with nothing after
    // it, an overlong form, an encoded surrogate, a value above U+10FFFF, a byte that UTF-8 never
    // uses, and a three-byte sequence cut short by a space.
    const std::vector<std::string> cases = {
        "\x80",         "\xC3",           "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
        "ok \xFF then", "\xE2\x80 short",
    };
    for (const std::string& text : cases) {
        // Text already in the buffer shows that a refused string leaves it untouched. In the case
        // with valid text before the bad byte, not even the opening quote or the "ok" may stay
        // behind.
        std::string streamed = "kept";
        EXPECT_THROW(append_json_string(streamed, text), InvalidJsonText) << text;
        EXPECT_EQ(streamed, "kept");
        EXPECT_THROW((void)dumped(Json(text)), Json::type_error) << text;
    }
}

TEST(JsonText, WritesNumbersAsTheDocumentDumpDoes) {
    // Covers the places where number formats tend to differ: the sign of zero, the ".0" on whole
    // values, the switch to an exponent, and the extremes of double. JSON has no NaN or infinity,
    // and the document dumps both as null.
    const std::vector<double> cases = {0.0,
                                       -0.0,
                                       1.0,
                                       -1.5,
                                       0.1,
                                       1e-5,
                                       1.5e-7,
                                       123456.789,
                                       1710936000.0,
                                       1710936000.25,
                                       1710936000.123456,
                                       -62135596800.0,
                                       253402300799.999,
                                       1e15,
                                       1e16,
                                       1.2345678901234567e20,
                                       1e21,
                                       std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::denorm_min(),
                                       std::nan(""),
                                       std::numeric_limits<double>::infinity()};
    for (const double value : cases) {
        std::string streamed;
        append_json_number(streamed, value);
        EXPECT_EQ(streamed, dumped(Json(value))) << value;
    }
    // Integers have their own function because they carry no fraction: 0 is written "0", whereas
    // the double 0.0 is written "0.0".
    for (const std::int64_t value : {std::int64_t{0}, std::int64_t{-7}, std::int64_t{123456789}}) {
        std::string streamed;
        append_json_integer(streamed, value);
        EXPECT_EQ(streamed, dumped(Json(value)));
    }
}

std::string streamed_snapshot(const ReadRequest& request) {
    std::string text;
    // Joins the pieces in the order they arrive, so the comparison does not depend on where the
    // writer splits its output.
    write_snapshot(read(request), [&text](std::string_view piece) { text += piece; });
    return text;
}

// The snapshot as a document built from the same meetings and calendars, dumped whole.
std::string document_snapshot(const Snapshot& snapshot) {
    Json::array_t events;
    events.reserve(snapshot.events.size());
    for (const std::string& event : snapshot.events) {
        // Each event is already JSON text. Parsing it into an ordered document and dumping it
        // again keeps its key order but normalises spacing, escapes and numbers, so the streamed
        // text matches only if the event was written in the dump's own form.
        events.push_back(Json::parse(event));
    }
    Json::array_t calendars;
    for (const CalendarOption& option : snapshot.calendars) {
        // The insertion order in these objects becomes the key order of the dump, here and in the
        // document below. Moving a line changes the expected bytes.
        Json::object_t entry;
        entry.emplace_back("id", option.id);
        entry.emplace_back("name", option.name);
        entry.emplace_back("account", "Fantastical");
        calendars.emplace_back(std::move(entry));
    }
    Json::object_t document;
    document.emplace_back("events", std::move(events));
    document.emplace_back("calendars", std::move(calendars));
    document.emplace_back("skipped", snapshot.skipped);
    document.emplace_back("checkedAt", snapshot.checkedAt);
    document.emplace_back("cacheModifiedAt", snapshot.cacheModifiedAt);
    return dumped(Json(std::move(document)));
}

TEST(SnapshotOutput, StreamsGeneratedCachesAsTheDocumentDumpOnAnyNumberOfThreads) {
    const std::vector<GeneratedCacheOptions> caches = {
        {.items = 1500, .now = kNow},
        {.items = 700, .now = kNow, .recurringEvery = 3, .unusualText = true},
        {.items = 300, .now = kNow, .recurringEvery = 1, .zones = testing::many_zone_names()},
    };
    for (const GeneratedCacheOptions& options : caches) {
        SCOPED_TRACE(options.items);
        const auto cache = generated_cache(options);
        // The expected text comes from a read without helpers, so the same reference serves every
        // thread count. The pass with 0 helpers below then compares the writing alone, and the
        // later ones add the threads.
        const Snapshot alone = read({cache->path(), {}, kNow, 0U});
        // Guards against an empty success: 1500 items must give more than 150 events, or matching
        // outputs would prove little.
        ASSERT_GT(alone.events.size(), static_cast<std::size_t>(options.items) / 10);
        const std::string reference = document_snapshot(alone);
        for (const unsigned helpers : {0U, 1U, 3U, 7U}) {
            EXPECT_EQ(streamed_snapshot({cache->path(), {}, kNow, helpers}), reference)
                << helpers << " helpers";
        }
    }
}

// Puts 0 in place of the read time, so "checkedAt":1710936000.25, becomes "checkedAt":0, and the
// rest stays as printed. A text without the key is returned unchanged.
std::string without_read_time(std::string snapshot) {
    static constexpr std::string_view key = "\"checkedAt\":";
    // The quotes are part of the search text. Inside a JSON string they would be escaped, so a
    // title that mentions the key cannot match.
    const std::size_t start = snapshot.find(key);
    if (start != std::string::npos) {
        const std::size_t value = start + key.size();
        // The value is a bare number, so the first comma or closing brace ends it. Without either,
        // everything to the end of the text is replaced.
        const std::size_t end = snapshot.find_first_of(",}", value);
        snapshot.replace(value, end == std::string::npos ? std::string::npos : end - value, "0");
    }
    return snapshot;
}

// With AGENDAFETCH_REFERENCE_PROGRAM naming an earlier build of the program, both read the same
// generated caches and must print the same snapshot, but for the moment of the read. Both read
// the clock, so they run back to back; an item that the second passes by in between would show.
TEST(SnapshotOutput, PrintsWhatTheReferenceProgramPrints) {
    const char* reference = std::getenv("AGENDAFETCH_REFERENCE_PROGRAM");
    if (reference == nullptr) {
        GTEST_SKIP() << "AGENDAFETCH_REFERENCE_PROGRAM is not set";
    }
    // The generated items are placed by the real clock, not by kNow, because the programs take the
    // current time themselves.
    const double now = static_cast<double>(std::time(nullptr));
    const std::vector<GeneratedCacheOptions> caches = {
        {.items = 20000, .now = now},
        {.items = 2000, .now = now, .recurringEvery = 3, .unusualText = true},
        {.items = 600, .now = now, .recurringEvery = 1, .zones = testing::many_zone_names()},
    };
    for (const GeneratedCacheOptions& options : caches) {
        SCOPED_TRACE(options.items);
        const auto cache = generated_cache(options);
        // Filled in the order of the program list: the reference output is at index 0 and the
        // built program's at index 1.
        std::vector<std::string> outputs;
        for (const std::string& program :
             {std::string(reference), std::string(AGENDAFETCH_BINARY)}) {
            testing::ChildRun run;
            run.program = program;
            run.arguments = {cache->path()};
            // Both programs get the same home folder and time zone, so neither setting can account
            // for a difference between their outputs.
            run.environment = {"HOME=" + cache->folder(), "PATH=/usr/bin:/bin",
                               "TZ=Asia/Jerusalem"};
            run.input = "[]";
            run.timeoutSeconds = 60;
            const testing::ChildResult result = testing::run_child(run);
            // A fatal check, since it leaves the test at once: the comparison after the loop needs
            // both outputs and would otherwise index past the end of the vector.
            ASSERT_EQ(result.status, 0) << program << ": " << result.error;
            outputs.push_back(without_read_time(result.output));
        }
        EXPECT_EQ(outputs[1], outputs[0]);
    }
}

} // namespace
} // namespace agendafetch
