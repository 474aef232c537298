#pragma once

#include <cstddef>
#include <functional>

struct icalrecurrencetype;
struct icaltimetype;

namespace icalendar {

// What a reader lets one recurrence rule cost. The two programs read calendars of different
// sizes under different deadlines, so each names its own figures; the expansion is the same.
struct RecurrenceLimits {
    // Candidate times libical may step through for the rule over its span (estimated_candidates);
    // a rule priced above this is refused before it starts.
    double candidates = 0;
};

// Instances still to be handed out. A reader that bounds a whole calendar item lets every rule
// of the item draw on one budget; one that bounds each rule gives each its own.
struct InstanceBudget {
    std::size_t left = 0;
};

// How an expansion ended.
enum class RuleExpansion {
    // No instance is left before the rule's end.
    finished,
    // The visitor wanted no more.
    stopped,
    // Priced above the limit: refused before the first step.
    tooCostly,
    // libical cannot step through the rule.
    unreadable,
    // libical cannot resume the rule at the time given; nothing was handed out.
    unresumable,
    // One more instance came than the budget allowed; the ones before it were handed out.
    budgetSpent,
};

// Steps through `rule` (its UNTIL already set where the caller wants it to end) from `start`,
// the first occurrence's wall time, handing each instance's wall time to `visit` in time order
// until `visit` answers false. With `resume`, stepping begins there instead: a caller that needs
// only a late window skips the years before it (not for counted rules, whose count runs from the
// start). `span` is the seconds the expansion covers, from `resume` or `start` to the rule's end,
// for the price checked against `limits`.
[[nodiscard]] RuleExpansion expand_rule(const icalrecurrencetype& rule, const icaltimetype& start,
                                        const icaltimetype* resume, double span,
                                        const RecurrenceLimits& limits, InstanceBudget& budget,
                                        const std::function<bool(const icaltimetype&)>& visit);

} // namespace icalendar
