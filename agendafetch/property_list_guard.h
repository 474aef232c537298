#pragma once

#include <string_view>

namespace agendafetch {

// Property-list parsing expands every shared object of a binary list into its own copy and
// recurses once per level of nesting, so a small hostile file could otherwise take all memory or
// the whole stack. These walk the file's structure without building anything and refuse what
// would grow past a few hundred thousand nodes, tens of megabytes or a nesting of 128.
inline constexpr int kPropertyListNestingLimit = 128;

// A binary property list ("bplist00") whose trailer, offset table and objects are all in bounds,
// without reference cycles or text holding NUL characters, and whose expanded size and nesting
// stay within the limits.
[[nodiscard]] bool binary_property_list_within_limits(std::string_view bytes);

// An XML property list without NUL bytes whose array and dictionary elements nest no deeper than
// the limit.
[[nodiscard]] bool xml_property_list_within_limits(std::string_view bytes);

} // namespace agendafetch
