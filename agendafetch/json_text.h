#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace agendafetch {

// Text refused by append_json_string: it is not valid UTF-8.
class InvalidJsonText : public std::runtime_error {
public:
    InvalidJsonText() : std::runtime_error("text is not valid UTF-8") {}
};

// JSON written piece by piece, byte for byte as nlohmann::json's dump() writes it with ASCII
// output: the snapshot is streamed rather than built as a document first, and its readers already
// know this form.

// A quoted string: \" \\ \b \f \n \r \t, every other code point below U+0020 and every one from
// U+007F on as lowercase \u escapes (a surrogate pair past U+FFFF). Throws InvalidJsonText when
// `text` is not valid UTF-8, leaving `out` as it was.
void append_json_string(std::string& out, std::string_view text);

// The shortest form that reads back as the same double, with ".0" on whole numbers; null for what
// is not finite.
void append_json_number(std::string& out, double value);

void append_json_integer(std::string& out, std::int64_t value);

} // namespace agendafetch
