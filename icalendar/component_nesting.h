#pragma once

#include <string_view>

namespace icalendar {

// Real calendars nest three or four components deep.
inline constexpr int kComponentNestingLimit = 64;

// Whether `text` nests its components at most kComponentNestingLimit deep. libical builds and
// frees nested components recursively, so a document of a few megabytes of BEGIN lines could
// exhaust the stack; this is checked before the text reaches the parser. The count may come out
// higher than the parser's, never lower.
[[nodiscard]] bool component_nesting_within_limit(std::string_view text);

} // namespace icalendar
