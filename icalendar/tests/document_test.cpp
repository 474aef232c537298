#include "icalendar/document.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <string>

namespace icalendar {
namespace {

const std::string kEvent = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\n"
                           "DTSTART:20250310T130000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

TEST(ParseDocument, ParsesACalendar) {
    const Component root = parse_document(kEvent.c_str());
    ASSERT_TRUE(root);
    EXPECT_EQ(icalcomponent_isa(root.get()), ICAL_VCALENDAR_COMPONENT);
    EXPECT_EQ(icalcomponent_count_components(root.get(), ICAL_VEVENT_COMPONENT), 1);
}

// Hundreds of thousands of levels would exhaust the stack of the parser's recursion: such a
// document never reaches it.
TEST(ParseDocument, RefusesDocumentsNestedTooDeep) {
    std::string deep = "BEGIN:VCALENDAR\r\n";
    for (int i = 0; i < 300'000; ++i) {
        deep += "BEGIN:X-PART\rEND:X-PART\r\n";
    }
    EXPECT_FALSE(parse_document(deep.c_str()));
}

TEST(ParseDocument, GivesNothingForTextThatIsNotACalendar) {
    EXPECT_FALSE(parse_document(nullptr));
    EXPECT_FALSE(parse_document(""));
    EXPECT_FALSE(parse_document("not a calendar at all"));
}

} // namespace
} // namespace icalendar
