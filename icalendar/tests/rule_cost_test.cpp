/*
 * Compares the estimates with what libical really expands, and checks which zone definitions count
 * as bounded. For rules, the occurrences libical returns over a span are a lower limit that the
 * estimate must reach; separate tests cover filters that never match and spans of zero or less.
 * For zones, each case is built into a small calendar, parsed, and its VTIMEZONE passed to
 * zone_rules_bounded.
 */
#include "icalendar/document.h"
#include "icalendar/ical_handles.h"
#include "icalendar/rule_cost.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <string>

namespace icalendar {
namespace {

constexpr double kDay = 86'400;

struct RuleCase {
    const char* name;
    const char* rule;
    // In seconds, counted from the fixed start in occurrences_within.
    double span;
};

void PrintTo(const RuleCase& rule, std::ostream* out) {
    *out << rule.name;
}

// The occurrences libical gives for `rule` from 2025-03-10 09:00 UTC over `span` seconds: every
// one of them is a candidate the expander stepped through.
double occurrences_within(icalrecurrencetype rule, double span) {
    // The start is on a full hour, at a time the BYHOUR cases also list, so the first occurrence
    // can fall on the start itself.
    const icaltimetype start = icaltime_from_string("20250310T090000Z");
    const double first = static_cast<double>(icaltime_as_timet(start));
    // UNTIL is inclusive, so an occurrence exactly at the end of the span counts: FREQ=SECONDLY
    // over a day gives 86,401, not 86,400. The rule was passed by value, so the caller's copy
    // keeps its own end.
    rule.until = icaltime_from_timet_with_zone(static_cast<time_t>(first + span), 0,
                                               icaltimezone_get_utc_timezone());
    const RecurrenceIterator iterator(icalrecur_iterator_new(rule, start));
    double count = 0;
    // A null time marks the end of the expansion. If no iterator could be made the count stays 0,
    // which the caller's check for more than zero reports.
    while (iterator && !icaltime_is_null_time(icalrecur_iterator_next(iterator.get()))) {
        ++count;
    }
    return count;
}

class RuleCost : public testing::TestWithParam<RuleCase> {};

// The estimate may be too high but never too low. For the daily case with INTERVAL=2, 30 days hold
// 15 periods, plus one, times 2 hours and 6 minutes: 16 * 12 = 192.
TEST_P(RuleCost, IsAtLeastTheOccurrencesTheRuleGives) {
    const icalrecurrencetype rule = icalrecurrencetype_from_string(GetParam().rule);
    // libical reports a rule string it cannot read by leaving the frequency at ICAL_NO_RECURRENCE.
    ASSERT_NE(rule.freq, ICAL_NO_RECURRENCE);
    const double occurrences = occurrences_within(rule, GetParam().span);
    EXPECT_GT(occurrences, 0);
    EXPECT_GE(estimated_candidates(rule, GetParam().span), occurrences);
}

// The cases run through each frequency from secondly to yearly. FREQ=SECONDLY is the tightest: its
// estimate, 86,400 + 1, equals the number of occurrences, so dropping the extra period would fail
// here.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleCost,
    testing::Values(RuleCase{"Secondly", "FREQ=SECONDLY", kDay},
                    RuleCase{"MinutelyTwiceAMinute", "FREQ=MINUTELY;BYSECOND=0,30", kDay},
                    RuleCase{"HourlyEveryQuarter", "FREQ=HOURLY;BYMINUTE=0,15,30,45", 7 * kDay},
                    RuleCase{"DailyTwice", "FREQ=DAILY;BYHOUR=9,15", 30 * kDay},
                    RuleCase{"EveryOtherDayEveryMinuteOfTwoHours",
                             "FREQ=DAILY;INTERVAL=2;BYHOUR=9,10;BYMINUTE=0,10,20,30,40,50",
                             30 * kDay},
                    RuleCase{"WeekdaysWeekly", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", 365 * kDay},
                    RuleCase{"MonthlyEveryDay",
                             "FREQ=MONTHLY;BYMONTHDAY=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,"
                             "18,19,20,21,22,23,24,25,26,27,28,29,30,31",
                             365 * kDay},
                    RuleCase{"YearlyEveryDayOfMarch", "FREQ=YEARLY;BYMONTH=3", 3 * 365 * kDay}),
    [](const testing::TestParamInfo<RuleCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

// Rules whose filters never match give no occurrence, but the expander still walks every
// candidate: the price ignores the filters, so such a rule is priced by its frequency alone.
TEST(RuleCostOfFilters, NeverMatchingFiltersDoNotMakeARuleCheap) {
    const icalrecurrencetype never =
        icalrecurrencetype_from_string("FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30");
    const icalrecurrencetype plain = icalrecurrencetype_from_string("FREQ=SECONDLY");
    // Exact comparison of doubles works because both rules go through the same arithmetic with the
    // same inputs.
    EXPECT_EQ(estimated_candidates(never, 30 * kDay), estimated_candidates(plain, 30 * kDay));
    // A month of seconds is more than either program lets one rule cost.
    EXPECT_GT(estimated_candidates(never, 30 * kDay), 2'000'000);
}

// Both spans are treated as zero, leaving (0 + 1) periods of two times each, one for 9 and one for
// 15 o'clock.
TEST(RuleCostOfFilters, AnEmptyOrNegativeSpanCostsOnePeriod) {
    const icalrecurrencetype rule = icalrecurrencetype_from_string("FREQ=DAILY;BYHOUR=9,15");
    EXPECT_EQ(estimated_candidates(rule, 0), 2);
    EXPECT_EQ(estimated_candidates(rule, -kDay * 1000), 2);
}

struct ZoneCase {
    const char* name;
    // Complete observance blocks, placed inside the VTIMEZONE as they stand.
    const char* observances;
    bool bounded;
};

void PrintTo(const ZoneCase& zone, std::ostream* out) {
    *out << zone.name;
}

class ZoneRules : public testing::TestWithParam<ZoneCase> {};

// Parsing must succeed and yield a zone first, so a broken case fails there rather than passing as
// unbounded.
TEST_P(ZoneRules, AreBoundedOnlyWhenYearlyAtOneTimeOfDay) {
    const std::string text = std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                                         "BEGIN:VTIMEZONE\r\nTZID:Test\r\n") +
                             GetParam().observances + "END:VTIMEZONE\r\nEND:VCALENDAR\r\n";
    const Component root = parse_document(text.c_str());
    ASSERT_TRUE(root);
    icalcomponent* zone = icalcomponent_get_first_component(root.get(), ICAL_VTIMEZONE_COMPONENT);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone_rules_bounded(zone), GetParam().bounded);
}

// Joins adjacent string literals, so both arguments must be literals. A rule brings its own CRLF;
// an empty one leaves the observance without a recurrence.
#define OBSERVANCE(kind, rule)                                                                     \
    "BEGIN:" kind "\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n" rule \
    "END:" kind "\r\n"

// BYDAY and BYMONTH don't affect the result, while a second hour or minute does. An observance
// with only RDATE has no rule to check and passes. In the last case the first observance is fine,
// so the walk has to reach the second one to refuse the zone.
INSTANTIATE_TEST_SUITE_P(
    Definitions, ZoneRules,
    testing::Values(
        ZoneCase{"WithoutRules", OBSERVANCE("STANDARD", ""), true},
        ZoneCase{"YearlyChanges",
                 OBSERVANCE("STANDARD", "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\n")
                     OBSERVANCE("DAYLIGHT", "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"),
                 true},
        ZoneCase{"YearlyAtOneHour",
                 OBSERVANCE("STANDARD", "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU;BYHOUR=3\r\n"),
                 true},
        ZoneCase{"AddedDatesOnly", OBSERVANCE("STANDARD", "RDATE:19961027T030000\r\n"), true},
        ZoneCase{"YearlyAtTwoHours",
                 OBSERVANCE("STANDARD", "RRULE:FREQ=YEARLY;BYMONTH=10;BYHOUR=2,3\r\n"), false},
        ZoneCase{"YearlyEveryMinuteOfAnHour",
                 OBSERVANCE("STANDARD", "RRULE:FREQ=YEARLY;BYMONTH=10;BYMINUTE=0,30\r\n"), false},
        ZoneCase{"Monthly", OBSERVANCE("STANDARD", "RRULE:FREQ=MONTHLY\r\n"), false},
        ZoneCase{"Secondly", OBSERVANCE("STANDARD", "RRULE:FREQ=SECONDLY\r\n"), false},
        ZoneCase{"OneRunawayObservanceOfTwo",
                 OBSERVANCE("STANDARD", "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\n")
                     OBSERVANCE("DAYLIGHT", "RRULE:FREQ=SECONDLY\r\n"),
                 false}),
    [](const testing::TestParamInfo<ZoneCase>& paramInfo) {
        return std::string(paramInfo.param.name);
    });

#undef OBSERVANCE

} // namespace
} // namespace icalendar
