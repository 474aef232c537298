#pragma once

#include "agendafetch/meeting.h"
#include "agendafetch/value.h"

#include <string_view>

namespace agendafetch {

// The fields of one found meeting before validation. `title` is taken as given (the caller has
// already chosen its fallback) and cut to the title limit here.
struct CacheMeetingFields {
    std::string_view uid;
    std::string_view title;
    double start = 0;
    double end = 0;
    std::string_view linkText;
};

// Builds the record of a meeting from the cache (id from the uid and start, calendar named after
// the calendar record's title or "Fantastical", the first meeting link in the link text, source
// "fantastical") and validates it as Meeting::parse would. Throws RowError when it does not
// validate.
[[nodiscard]] Meeting make_cache_meeting(const CacheMeetingFields& fields, const Value& calendar);

} // namespace agendafetch
