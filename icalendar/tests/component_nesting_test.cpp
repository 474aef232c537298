#include "icalendar/component_nesting.h"
#include "icalendar/document.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace icalendar {
namespace {

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// A calendar nested `depth` components deep, the calendar itself included.
std::string nested(int depth, const std::string& opening, const std::string& closing) {
    return "BEGIN:VCALENDAR\r\n" + repeated(opening, depth - 1) + repeated(closing, depth - 1) +
           "END:VCALENDAR\r\n";
}

// How deep the parser really nests a document, counted without recursion.
int parsed_depth(const std::string& text) {
    const Component root(icalparser_parse_string(text.c_str()));
    if (!root) {
        return 0;
    }
    int deepest = 0;
    int depth = 1;
    icalcomponent* at = root.get();
    icalcomponent_get_first_component(at, ICAL_ANY_COMPONENT);
    for (;;) {
        deepest = std::max(deepest, depth);
        if (icalcomponent* child = icalcomponent_get_current_component(at)) {
            at = child;
            icalcomponent_get_first_component(at, ICAL_ANY_COMPONENT);
            ++depth;
            continue;
        }
        if (at == root.get()) {
            return deepest;
        }
        at = icalcomponent_get_parent(at);
        --depth;
        icalcomponent_get_next_component(at, ICAL_ANY_COMPONENT);
    }
}

struct NestingCase {
    const char* name;
    // One level's opening and closing lines, in a form the parser reads as one component.
    std::string opening;
    std::string closing;
};

void PrintTo(const NestingCase& nesting, std::ostream* out) {
    *out << nesting.name;
}

class ComponentNesting : public testing::TestWithParam<NestingCase> {};

// However the lines are written, the check counts at least as deep as the parser nests: a
// document at the limit passes and one level more is refused.
TEST_P(ComponentNesting, CountsAtLeastAsDeepAsTheParser) {
    const NestingCase& nesting = GetParam();
    make_errors_non_fatal();
    const std::string atLimit = nested(kComponentNestingLimit, nesting.opening, nesting.closing);
    const std::string overLimit =
        nested(kComponentNestingLimit + 1, nesting.opening, nesting.closing);
    EXPECT_EQ(parsed_depth(atLimit), kComponentNestingLimit);
    EXPECT_EQ(parsed_depth(overLimit), kComponentNestingLimit + 1);
    EXPECT_TRUE(component_nesting_within_limit(atLimit));
    EXPECT_FALSE(component_nesting_within_limit(overLimit));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ComponentNesting,
    testing::Values(NestingCase{"Plain", "BEGIN:X-PART\r\n", "END:X-PART\r\n"},
                    NestingCase{"LowerCase", "begin:x-part\r\n", "end:x-part\r\n"},
                    NestingCase{"Parameters", "BEGIN;X-P=1:X-PART\r\n", "END:X-PART\r\n"},
                    NestingCase{"SpaceBeforeColon", "BEGIN :X-PART\r\n", "END:X-PART\r\n"},
                    NestingCase{"FoldedLowerCase", "be\r\n gin:x-\r\n\tpart\r\n",
                                "En\r\n d:x-part\r\n"},
                    NestingCase{"BareLineFeeds", "BEGIN:X-PART\n", "END:X-PART\n"},
                    NestingCase{"FoldedBareLineFeeds", "BEG\n\tIN:X-PART\n", "E\n ND:X-PART\n"},
                    // A bare CR does not end the parser's line: the END behind it is part of
                    // the BEGIN line's value and closes nothing.
                    NestingCase{"EndBehindABareCarriageReturn", "BEGIN:X-PART\rEND:X-PART\r\n",
                                "END:X-PART\r\n"},
                    NestingCase{"EndBehindAPropertysBareCarriageReturn",
                                "BEGIN:X-PART\r\nX-NOTE:a\rEND:X-PART\r\n", "END:X-PART\r\n"}),
    [](const testing::TestParamInfo<NestingCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

// BEGIN and END that do not pair up: ENDs before their BEGINs close nothing, so they cannot pay
// for BEGINs that follow.
TEST(ComponentNestingMismatch, UnpairedEndsDoNotOffsetLaterBegins) {
    const std::string endsFirst = "BEGIN:VCALENDAR\r\n" + repeated("END:X-PART\r\n", 200) +
                                  repeated("BEGIN:X-PART\r\n", kComponentNestingLimit + 1) +
                                  "END:VCALENDAR\r\n";
    EXPECT_FALSE(component_nesting_within_limit(endsFirst));

    const std::string balanced = "BEGIN:VCALENDAR\r\n" +
                                 repeated("BEGIN:X-PART\r\nEND:X-PART\r\n", 1000) +
                                 "END:VCALENDAR\r\n";
    EXPECT_TRUE(component_nesting_within_limit(balanced));
}

TEST(ComponentNestingMismatch, ErrsHighWhereTheParserMightNotClose) {
    // Each of these the parser happens to read as a shallow document, but the check does not rely
    // on the parser's leniency: an END in an unusual form and a BEGIN behind a bare CR count high.
    const std::string endsWithParameters =
        "BEGIN:VCALENDAR\r\n" +
        repeated("BEGIN:X-PART\r\nEND;X-P=1:X-PART\r\n", kComponentNestingLimit) +
        "END:VCALENDAR\r\n";
    const std::string beginsBehindCarriageReturns =
        "BEGIN:VCALENDAR\r\n" + repeated("X-NOTE:a\rBEGIN:X-PART\r\n", kComponentNestingLimit) +
        "END:VCALENDAR\r\n";
    EXPECT_FALSE(component_nesting_within_limit(endsWithParameters));
    EXPECT_FALSE(component_nesting_within_limit(beginsBehindCarriageReturns));
}

TEST(ComponentNestingMismatch, NamesThatOnlyStartWithBeginAreProperties) {
    const std::string properties =
        "BEGIN:VCALENDAR\r\n" + repeated("BEGINNING:a\r\nBEGIN-X:b\r\n", kComponentNestingLimit) +
        "END:VCALENDAR\r\n";
    EXPECT_TRUE(component_nesting_within_limit(properties));
}

} // namespace
} // namespace icalendar
