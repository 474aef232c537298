/*
 * Runs the expansion of recurrence rules against fixed calendar times, from a Monday morning in
 * March 2025. Each test builds a rule with `rule_of`, passes it to `expand` with limits and a
 * budget, and then checks how the expansion ended and which instances came out. The budget is
 * passed by reference and drawn down, so a test that expands twice with one budget sees what the
 * first call left.
 */
#include "icalendar/recurrence_expansion.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace icalendar {
namespace {

constexpr double kDay = 86'400;
constexpr RecurrenceLimits kGenerous{.candidates = 1e9};

// The default end falls on 1 April 2025 at midnight UTC, which bounds an otherwise endless rule.
// Passing nullptr leaves the rule as its text gives it, so only the visitor, the limits or the
// budget can end it.
icalrecurrencetype rule_of(const char* text, const char* until = "20250401T000000Z") {
    icalrecurrencetype rule = icalrecurrencetype_from_string(text);
    if (until != nullptr) {
        rule.until = icaltime_from_string(until);
    }
    return rule;
}

const icaltimetype kStart = icaltime_from_string("20250303T090000Z");

struct Expansion {
    RuleExpansion end;
    std::vector<std::string> instances;
};

// Collects what the visitor is given as text. The visitor stores an instance before it compares
// the count, so the instance that reaches `wanted` is kept: with 3 wanted, the third call stores
// it and returns false.
Expansion expand(const icalrecurrencetype& rule, const RecurrenceLimits& limits,
                 InstanceBudget& budget, const icaltimetype* resume = nullptr,
                 std::size_t wanted = 1000) {
    Expansion result;
    result.end =
        expand_rule(rule, kStart, resume, 30 * kDay, limits, budget, [&](const icaltimetype& next) {
            // libical returns this text in a buffer it reuses later, so it is copied into a string
            // at once.
            result.instances.emplace_back(icaltime_as_ical_string(next));
            return result.instances.size() < wanted;
        });
    return result;
}

TEST(RecurrenceExpansion, HandsOutEachInstanceInOrderUntilTheRuleEnds) {
    InstanceBudget budget{100};
    const Expansion weekly = expand(rule_of("FREQ=WEEKLY"), kGenerous, budget);
    EXPECT_EQ(weekly.end, RuleExpansion::finished);
    // 3 March 2025 is a Monday and the rule names no weekday, so it takes Mondays from the start.
    // The next one, 7 April, lies past the end.
    EXPECT_EQ(weekly.instances,
              (std::vector<std::string>{"20250303T090000Z", "20250310T090000Z", "20250317T090000Z",
                                        "20250324T090000Z", "20250331T090000Z"}));
    // Five instances handed out cost five of the 100.
    EXPECT_EQ(budget.left, 95U);
}

TEST(RecurrenceExpansion, StopsWhereTheVisitorWantsNoMore) {
    InstanceBudget budget{100};
    const Expansion daily = expand(rule_of("FREQ=DAILY", nullptr), kGenerous, budget, nullptr, 3);
    EXPECT_EQ(daily.end, RuleExpansion::stopped);
    EXPECT_EQ(daily.instances.size(), 3U);
}

TEST(RecurrenceExpansion, ResumesLateWithoutTheYearsBefore) {
    InstanceBudget budget{100};
    const icaltimetype resume = icaltime_from_string("20250320T000000Z");
    const Expansion weekly = expand(rule_of("FREQ=WEEKLY"), kGenerous, budget, &resume);
    EXPECT_EQ(weekly.end, RuleExpansion::finished);
    // The resume time is Thursday 20 March, so the Mondays 3, 10 and 17 March are left out and 24
    // March comes first.
    EXPECT_EQ(weekly.instances, (std::vector<std::string>{"20250324T090000Z", "20250331T090000Z"}));
}

TEST(RecurrenceExpansion, OneBudgetServesEveryRuleThatDrawsOnIt) {
    // As a reader bounding a whole item does: the second rule gets what the first left.
    InstanceBudget item{7};
    const Expansion first = expand(rule_of("FREQ=WEEKLY"), kGenerous, item);
    EXPECT_EQ(first.end, RuleExpansion::finished);
    const Expansion second = expand(rule_of("FREQ=WEEKLY;BYDAY=MO,TH"), kGenerous, item);
    EXPECT_EQ(second.end, RuleExpansion::budgetSpent);
    // The first rule used 5 of the 7, so this one gets 2, although its Mondays and Thursdays in
    // March would give more.
    EXPECT_EQ(second.instances.size(), 2U);
    EXPECT_EQ(item.left, 0U);
}

TEST(RecurrenceExpansion, RefusesWhatTheReaderCannotAfford) {
    // Every second for a month is far above a reader's limit and nothing is stepped through.
    InstanceBudget budget{100};
    // From the start to the rule's end there are 2,473,200 seconds, against 200,000 candidates
    // allowed.
    const Expansion seconds =
        expand(rule_of("FREQ=SECONDLY"), RecurrenceLimits{.candidates = 200'000}, budget);
    EXPECT_EQ(seconds.end, RuleExpansion::tooCostly);
    EXPECT_TRUE(seconds.instances.empty());
    EXPECT_EQ(budget.left, 100U);
    // The same rule passes a reader that allows more.
    const Expansion allowed = expand(rule_of("FREQ=SECONDLY", nullptr),
                                     RecurrenceLimits{.candidates = 1e8}, budget, nullptr, 5);
    // The end is the visitor's doing, at its fifth instance, since this rule has no end of its
    // own.
    EXPECT_EQ(allowed.end, RuleExpansion::stopped);
}

TEST(RecurrenceExpansion, ARuleWithoutAFrequencyIsUnreadable) {
    InstanceBudget budget{100};
    icalrecurrencetype none;
    // Clearing gives the struct defined contents with no frequency set; merely declared, its
    // fields would be indeterminate.
    icalrecurrencetype_clear(&none);
    EXPECT_EQ(expand(none, kGenerous, budget).end, RuleExpansion::unreadable);
}

} // namespace
} // namespace icalendar
