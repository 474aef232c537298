/*
 * Pins down the identity text computed from a uid and a start time, and the rules by which a JSON
 * record becomes a meeting or is refused. The parsing tests share one valid record and alter it,
 * so a changed result can be put down to the altered field. Accepted records are also written back
 * to JSON, which fixes the key order and the number format.
 */
#include "agendafetch/meeting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace agendafetch {
namespace {

using Json = nlohmann::ordered_json;

TEST(AgendafetchIdentity, HashesUidBarAndWholeSecondsLikeTheApplication) {
    EXPECT_EQ(identity("abc", 12.9),
              "1da84ff5fb96deec1b3c7529b63b5f88302c70c21ecaf58780c7f889ed415ac2");
    // Every start from 12.0 up to, but not including, 13.0 shares one identity; 13.0 begins the
    // next.
    EXPECT_EQ(identity("abc", 12.0), identity("abc", 12.999));
    EXPECT_EQ(identity("abc", 13.0),
              "e35ed1d0abcaaba07a78a8b5ded926af1ee149e21f8e954b81b4ff6b1fa28ffb");
    // Truncation toward zero: -0.5 is written 0 and -1.5 is written -1.
    EXPECT_EQ(identity("abc", -0.5),
              "faca77149ea2e74b344754d9b33f267279e66e2ab72fc3ba1ce87ed11f22aa20");
    EXPECT_EQ(identity("abc", -1.5),
              "e27eb51d18d378677489d1e31aa1db496d23b8bfe284789e406b8e8b517a6064");
    EXPECT_EQ(identity("\xc3\xa9-uid", 1710936000.25),
              "f4fb14b99d5b9285edc58398d27371d0ce8631296c62a6939370be67e9b34c16");
}

TEST(AgendafetchIdentity, RefusesStartsThatCannotBeWholeSeconds) {
    EXPECT_FALSE(identity("abc", std::nan("")));
    EXPECT_FALSE(identity("abc", std::numeric_limits<double>::infinity()));
    // 2^63 is one more than the largest signed 64-bit integer, while -2^63 is exactly the
    // smallest, so only the negative bound has an identity.
    EXPECT_FALSE(identity("abc", std::ldexp(1.0, 63)));
    EXPECT_TRUE(identity("abc", -std::ldexp(1.0, 63)));
}

// Values sit close to the limits on purpose: the id has exactly 64 lower-case hex digits, and the
// end is an integer while the start has a fraction, so both number kinds are parsed. The integer
// 200 is written back as 200.0.
Json valid_record() {
    Json record;
    record["id"] = std::string(64, 'a');
    record["title"] = "Standup";
    record["start"] = 100.5;
    record["end"] = 200;
    record["calendar"] = "Work";
    record["joinURL"] = "https://zoom.us/j/1";
    record["source"] = "fantastical";
    record["cancelled"] = false;
    record["allDay"] = false;
    return record;
}

TEST(AgendafetchMeetingParse, AcceptsAValidRecordAndWritesAllNineKeysInOrder) {
    const std::optional<Meeting> meeting = Meeting::parse(valid_record());
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->start, 100.5);
    EXPECT_EQ(meeting->end, 200.0);
    EXPECT_EQ(meeting->joinURL, "https://zoom.us/j/1");
    EXPECT_EQ(meeting->to_json().dump(),
              R"({"id":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",)"
              R"("title":"Standup","start":100.5,"end":200.0,"calendar":"Work",)"
              R"("joinURL":"https://zoom.us/j/1","source":"fantastical","cancelled":false,)"
              R"("allDay":false})");
    Meeting withoutLink = *meeting;
    withoutLink.joinURL.reset();
    EXPECT_TRUE(withoutLink.to_json()["joinURL"].is_null());
}

TEST(AgendafetchMeetingParse, RefusesEveryBrokenField) {
    struct Case {
        const char* name;
        const char* key;
        Json value;
    };
    // The lengths are one past or one short of what is accepted: 63 digits against 64, 1001
    // characters against 1000. An end of 100.5 equals the valid record's start, so a meeting of no
    // length is refused too.
    const Case cases[] = {
        {"id too short", "id", std::string(63, 'a')},
        {"id upper case", "id", std::string(64, 'A')},
        {"id not hex", "id", std::string(63, 'a') + "g"},
        {"id not text", "id", 5},
        {"title too long", "title", std::string(1001, 'x')},
        {"title not UTF-8", "title", std::string("\xff")},
        {"title not text", "title", Json::array()},
        {"calendar too long", "calendar", std::string(1001, 'c')},
        {"source missing", "source", nullptr},
        {"start a boolean", "start", true},
        {"start text", "start", "100"},
        {"end not after start", "end", 100.5},
        {"end before start", "end", 3},
        {"cancelled not boolean", "cancelled", 0},
        {"allDay not boolean", "allDay", "false"},
        {"joinURL a number", "joinURL", 7},
    };
    for (const Case& c : cases) {
        Json record = valid_record();
        // A null in the table means that the key is removed, not that it is present with a JSON
        // null.
        if (c.value.is_null()) {
            record.erase(c.key);
        } else {
            record[c.key] = c.value;
        }
        EXPECT_FALSE(Meeting::parse(record)) << c.name;
    }
    EXPECT_FALSE(Meeting::parse(Json::array()));
}

TEST(AgendafetchMeetingParse, CountsCharactersNotBytesAndPassesTheLinkThroughLinkSafety) {
    Json record = valid_record();
    std::string title;
    // The title is 1000 characters but 4000 bytes, so a limit counted in bytes would refuse it.
    for (int i = 0; i < 1000; ++i) {
        title += "\xf0\x9f\x98\x80"; // one emoji, four bytes
    }
    record["title"] = title;
    record["joinURL"] = "http://zoom.us/j/1";
    const std::optional<Meeting> meeting = Meeting::parse(record);
    ASSERT_TRUE(meeting);
    // An unacceptable link costs the meeting only its link; the record itself is still accepted. A
    // link of the wrong JSON type, such as the number 7 above, refuses the whole record.
    EXPECT_FALSE(meeting->joinURL);

    // These three keys may be missing, unlike the source, whose absence is refused above.
    record.erase("joinURL");
    record.erase("cancelled");
    record.erase("allDay");
    EXPECT_TRUE(Meeting::parse(record));
}

} // namespace
} // namespace agendafetch
