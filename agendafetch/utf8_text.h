#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace agendafetch {

// One decoded UTF-8 sequence: the code point, or nullopt for a byte that starts no valid sequence
// (overlong forms, surrogates and values past U+10FFFF included), and how many bytes it spans.
struct Utf8Step {
    std::optional<char32_t> codePoint;
    std::size_t length = 1;
};

[[nodiscard]] Utf8Step decode_utf8_at(std::string_view text, std::size_t position);

[[nodiscard]] bool is_valid_utf8(std::string_view text);

// Number of code points, or nullopt when the text is not valid UTF-8.
[[nodiscard]] std::optional<std::size_t> code_point_count(std::string_view text);

// The first `limit` code points. A byte that starts no valid sequence counts as one character, so a
// valid sequence is never split.
[[nodiscard]] std::string first_code_points(std::string_view text, std::size_t limit);

[[nodiscard]] std::string ascii_lower(std::string_view text);
[[nodiscard]] std::string ascii_upper(std::string_view text);

} // namespace agendafetch
