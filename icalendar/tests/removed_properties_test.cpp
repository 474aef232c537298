/*
 * Checks RemovedProperties against notes that libical itself writes. Each test wraps a few content
 * lines in a one-event calendar, parses it through parse_document and builds the object from the
 * event or the alarm inside it. The cases cover empty and unreadable values, notes on a nested
 * component, and notes whose text names no property.
 */
#include "icalendar/document.h"
#include "icalendar/removed_properties.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace icalendar {
namespace {

struct RemovalCase {
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    // The content line without its line ending, which the test adds.
    std::string line;
    const char* property;
    // True for an empty value, false for one that is present but unreadable.
    bool withoutValue;
};

void PrintTo(const RemovalCase& removal, std::ostream* out) {
    *out << removal.name;
}

// Every line passed in must end with CRLF, or END:VEVENT would run into the last one. The UID is
// there as a property that survives parsing.
Component event_with(const std::string& lines) {
    const std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:kept\r\n" +
                             lines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
    return parse_document(text.c_str());
}

// The event still belongs to root, so the pointer is good only while that handle lives.
icalcomponent* first_event(const Component& root) {
    return icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
}

class RemovedPropertyNotes : public testing::TestWithParam<RemovalCase> {};

// Each line is one the parser drops, leaving its X-LIC-ERROR note: the note names the property,
// and tells an empty value from an unreadable one.
TEST_P(RemovedPropertyNotes, NameTheDroppedProperty) {
    const RemovalCase& removal = GetParam();
    const Component root = event_with(removal.line + "\r\n");
    ASSERT_TRUE(root);
    icalcomponent* event = first_event(root);
    ASSERT_NE(event, nullptr);
    // Makes sure the parser really dropped the property; otherwise there would be no note to test.
    ASSERT_EQ(icalcomponent_count_properties(event, icalproperty_string_to_kind(removal.property)),
              0)
        << "the parser kept the property";
    const RemovedProperties removed(event);
    EXPECT_TRUE(removed.contains(removal.property));
    EXPECT_EQ(removed.without_value(removal.property), removal.withoutValue);
    // UID was parsed normally, so it must not be reported.
    EXPECT_FALSE(removed.contains("UID"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RemovedPropertyNotes,
    testing::Values(RemovalCase{"EmptySummary", "SUMMARY:", "SUMMARY", true},
                    RemovalCase{"EmptyLocation", "LOCATION:", "LOCATION", true},
                    RemovalCase{"UnreadableStart", "DTSTART:tomorrow", "DTSTART", false},
                    RemovalCase{"UnreadableEnd", "DTEND:20250310T99", "DTEND", false},
                    RemovalCase{"UnreadableRule", "RRULE:FREQ=SOMETIMES", "RRULE", false},
                    RemovalCase{"UnreadableExclusion", "EXDATE:soon", "EXDATE", false},
                    RemovalCase{"UnreadableChangedOccurrence", "RECURRENCE-ID:later",
                                "RECURRENCE-ID", false},
                    RemovalCase{"UnreadableDuration", "DURATION:an hour", "DURATION", false}),
    [](const testing::TestParamInfo<RemovalCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

// The alarm's DESCRIPTION is empty and its TRIGGER unreadable, so both notes sit on the alarm. The
// event's own SUMMARY is fine, which leaves the event with nothing removed.
TEST(RemovedProperties, OnlyTheComponentsOwnNotesCount) {
    const Component root = event_with("SUMMARY:Planning\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                                      "DESCRIPTION:\r\nTRIGGER:soon\r\nEND:VALARM\r\n");
    ASSERT_TRUE(root);
    icalcomponent* event = first_event(root);
    const RemovedProperties removed(event);
    EXPECT_FALSE(removed.contains("DESCRIPTION"));
    EXPECT_FALSE(removed.contains("TRIGGER"));
    EXPECT_FALSE(removed.contains("SUMMARY"));

    // The same document seen from the alarm shows that the notes exist and were not merely lost.
    const RemovedProperties inAlarm(
        icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT));
    EXPECT_TRUE(inAlarm.without_value("DESCRIPTION"));
    EXPECT_TRUE(inAlarm.contains("TRIGGER"));
}

// Neither text contains " property", so no name is found and the note is skipped. The empty string
// is looked up too, because storing an empty name would make it match.
TEST(RemovedProperties, NotesOfOtherShapesNameNothing) {
    const Component root = event_with("X-LIC-ERROR:Something else went wrong\r\n"
                                      "X-LIC-ERROR:No value\r\n");
    ASSERT_TRUE(root);
    const RemovedProperties removed(first_event(root));
    for (const char* name : {"Something", "else", "wrong", "No", "value", ""}) {
        EXPECT_FALSE(removed.contains(name)) << name;
    }
}

} // namespace
} // namespace icalendar
