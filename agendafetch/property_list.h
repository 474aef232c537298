#pragma once

#include "agendafetch/value.h"

#include <optional>
#include <string_view>

namespace agendafetch {

// Parses a binary or XML property list into plain data; object references of keyed archives stay
// `Value::Uid`. Nullopt when the bytes are no readable property list, hold text that is not valid
// UTF-8, or exceed the structural limits of property_list_guard.h.
[[nodiscard]] std::optional<Value> read_property_list(std::string_view bytes);

} // namespace agendafetch
