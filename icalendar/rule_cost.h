#pragma once

struct icalcomponent_impl;
struct icalrecurrencetype;

namespace icalendar {

// An upper bound of the candidate times libical's expander steps through for `rule` over `span`
// seconds: the rule's periods in the span times the times each period can expand into. A rule
// limited by parts that never match (FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30) makes a single step
// of the expander walk every candidate to the rule's end, so callers bound the span and refuse a
// rule priced above what they can afford. A negative span counts as none.
[[nodiscard]] double estimated_candidates(const icalrecurrencetype& rule, double span);

// Candidate times a reader lets libical step through for one rule, each a microsecond or so; a
// rule priced above this is refused before it is expanded.
inline constexpr double affordable_candidates = 200000;

// Whether libical can work out a VTIMEZONE's changes in reasonable time: each observance repeats
// yearly at most, at one time of day, as every real zone definition does. libical expands a
// zone's rules from their onset to the year asked for, so a zone repeating every second would
// never finish.
[[nodiscard]] bool zone_rules_bounded(icalcomponent_impl* timeZone);

} // namespace icalendar
