#pragma once

#include "agendafetch/meeting.h"
#include "agendafetch/value.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace agendafetch {

using MeetingSink = std::function<void(Meeting)>;

// Work limits for one calendar item: how many recurrence instances its rules may produce, and how
// many candidate times one rule may make the expander step through, before the item is given up
// as one that cannot be expanded.
inline constexpr std::size_t kRecurrenceInstanceLimit = 100'000;
inline constexpr double kRecurrenceCandidateLimit = 2'000'000;

// Expands the raw iCalendar data of one calendar item (compressed or not) into the meetings of the
// calendar window around `now`, handing each to `yield` as soon as it is made, in the order of the
// item's events and, within a recurring event, of start. `calendar` is the item's calendar record
// (its "title" names the meetings' calendar, its "owner" is the user whose declines drop them).
// Throws RowError when the data cannot be decompressed, parsed or expanded, or a meeting fails
// validation; meetings yielded before that stand.
void expand_ics(std::string_view raw, const Value& calendar, double now, const MeetingSink& yield);

} // namespace agendafetch
