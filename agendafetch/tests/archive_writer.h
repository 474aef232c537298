#pragma once

#include "agendafetch/value.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace agendafetch::testing {

enum class PlistFormat { binary, xml };

// A property list holding `value` as it is: Value::Uid becomes a UID, Value::Date a date.
[[nodiscard]] std::string property_list_bytes(const Value& value, PlistFormat format);

// A keyed archive of `root` as an archiver writes one: every dictionary, text and data becomes an
// object of "$objects" that its parent refers to by UID, with a "$class" of its own; numbers and
// booleans stay inline; a Value::Date becomes an archived date ("NS.time", seconds since 2001);
// null becomes reference 0.
[[nodiscard]] std::string keyed_archive(const Value& root,
                                        PlistFormat format = PlistFormat::binary);

// Shorthands for building values in tests.
[[nodiscard]] Value dict(std::initializer_list<std::pair<std::string, Value>> members);
[[nodiscard]] Value text(std::string value);
// An archived date of `unixSeconds` (seconds since 1970).
[[nodiscard]] Value date(double unixSeconds);
// `record` with `key` set to `value` (replacing it) or, for an absent value, removed.
[[nodiscard]] Value with(Value record, const std::string& key, std::optional<Value> value);

} // namespace agendafetch::testing
