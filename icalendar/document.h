#pragma once

#include "icalendar/ical_handles.h"

namespace icalendar {

// libical can be built to abort the process on an error, and calendars are outside input: makes
// its errors non-fatal, once per process. Parsing a document does this first.
void make_errors_non_fatal();

// Parses an iCalendar document given as NUL-terminated text (the parser reads up to the first
// NUL, and so does the check before it). A document nested deeper than the parser can safely
// take, or one that does not parse at all, gives no component.
[[nodiscard]] Component parse_document(const char* text);

} // namespace icalendar
