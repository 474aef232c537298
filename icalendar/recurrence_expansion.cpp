/*
 * Prices a rule, then pulls its instances from a libical iterator one by one, charging each to the
 * caller's budget before the visitor sees it.
 */
#include "icalendar/recurrence_expansion.h"

#include "icalendar/ical_handles.h"
#include "icalendar/rule_cost.h"

#include <libical/ical.h>

namespace icalendar {

RuleExpansion expand_rule(const icalrecurrencetype& rule, const icaltimetype& start,
                          const icaltimetype* resume, double span, const RecurrenceLimits& limits,
                          InstanceBudget& budget,
                          const std::function<bool(const icaltimetype&)>& visit) {
    if (rule.freq == ICAL_NO_RECURRENCE) {
        return RuleExpansion::unreadable;
    }
    // Checked before any stepping, because the visitor cannot interrupt a single step that walks
    // many candidates without a match.
    if (estimated_candidates(rule, span) > limits.candidates) {
        return RuleExpansion::tooCostly;
    }
    const RecurrenceIterator iterator(icalrecur_iterator_new(rule, start));
    if (!iterator) {
        return RuleExpansion::unreadable;
    }
    if (resume != nullptr && icalrecur_iterator_set_start(iterator.get(), *resume) == 0) {
        return RuleExpansion::unresumable;
    }
    for (;;) {
        const icaltimetype next = icalrecur_iterator_next(iterator.get());
        if (icaltime_is_null_time(next)) {
            return RuleExpansion::finished;
        }
        // Tested only once another instance exists: with 2 left, a rule of two instances ends as
        // finished, and a third gives budgetSpent.
        if (budget.left == 0) {
            return RuleExpansion::budgetSpent;
        }
        --budget.left;
        if (!visit(next)) {
            return RuleExpansion::stopped;
        }
    }
}

} // namespace icalendar
