/*
 * Prices recurrence rules before libical expands them, working from the frequency, the interval
 * and the time-of-day lists alone. One function estimates how many candidates a rule produces over
 * a span; the other checks that a zone's observances keep to yearly rules with at most one time of
 * day. Both count list entries with the same helper.
 */
#include "icalendar/rule_cost.h"

#include <libical/ical.h>

#include <algorithm>

namespace icalendar {

namespace {

constexpr double kDay = 86'400;

// A list ends at the ICAL_RECURRENCE_ARRAY_MAX marker; the size check stops the scan when a full
// array holds none.
int entry_count(const short* values, int size) {
    int count = 0;
    while (count < size && values[count] != ICAL_RECURRENCE_ARRAY_MAX) {
        ++count;
    }
    return count;
}

// How many values a BY part lets through: all of them when the rule lists none.
double choices(const short* values, int size) {
    // An empty list counts as one, so it leaves the products below unchanged instead of zeroing
    // them.
    return std::max(entry_count(values, size), 1);
}

bool is_bounded_zone_rule(const icalrecurrencetype& rule) {
    return rule.freq == ICAL_YEARLY_RECURRENCE &&
           entry_count(rule.by_second, ICAL_BY_SECOND_SIZE) <= 1 &&
           entry_count(rule.by_minute, ICAL_BY_MINUTE_SIZE) <= 1 &&
           entry_count(rule.by_hour, ICAL_BY_HOUR_SIZE) <= 1;
}

} // namespace

double estimated_candidates(const icalrecurrencetype& rule, double span) {
    const double seconds = choices(rule.by_second, ICAL_BY_SECOND_SIZE);
    const double minutes = choices(rule.by_minute, ICAL_BY_MINUTE_SIZE);
    const double hours = choices(rule.by_hour, ICAL_BY_HOUR_SIZE);
    struct Period {
        double length;
        double times;
    };
    const Period period = [&]() -> Period {
        switch (rule.freq) {
        case ICAL_SECONDLY_RECURRENCE:
            return {1, 1};
        case ICAL_MINUTELY_RECURRENCE:
            return {60, seconds};
        case ICAL_HOURLY_RECURRENCE:
            return {3600, seconds * minutes};
        case ICAL_DAILY_RECURRENCE:
            return {kDay, seconds * minutes * hours};
        case ICAL_WEEKLY_RECURRENCE:
            return {7 * kDay, seconds * minutes * hours * 7};
        case ICAL_MONTHLY_RECURRENCE:
            // Shortest month, most days: both err towards a higher estimate. Years do the same
            // with 365 and 366.
            return {28 * kDay, seconds * minutes * hours * 31};
        default:
            return {365 * kDay, seconds * minutes * hours * 366};
        }
    }();
    const double interval = std::max<short>(rule.interval, 1);
    // The added period covers the one the span starts in. FREQ=DAILY;BYHOUR=9,15 over 30 days
    // gives (30 + 1) * 2 = 62.
    return (std::max(span, 0.0) / (period.length * interval) + 1) * period.times;
}

// Moves libical's iteration position inside the zone and its observances, so don't call it while
// looping over them.
bool zone_rules_bounded(icalcomponent* timeZone) {
    for (icalcomponent* observance =
             icalcomponent_get_first_component(timeZone, ICAL_ANY_COMPONENT);
         observance != nullptr;
         observance = icalcomponent_get_next_component(timeZone, ICAL_ANY_COMPONENT)) {
        for (icalproperty* rule = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY);
             rule != nullptr;
             rule = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
            if (!is_bounded_zone_rule(icalproperty_get_rrule(rule))) {
                return false;
            }
        }
    }
    return true;
}

} // namespace icalendar
