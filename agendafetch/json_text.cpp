#include "agendafetch/json_text.h"

#include "agendafetch/utf8_text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>

namespace agendafetch {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_unicode_escape(std::string& out, char32_t unit) {
    const char escape[] = {'\\',
                           'u',
                           kHex[(unit >> 12U) & 0xFU],
                           kHex[(unit >> 8U) & 0xFU],
                           kHex[(unit >> 4U) & 0xFU],
                           kHex[unit & 0xFU]};
    out.append(escape, sizeof escape);
}

// The two-character escape of a byte that has one, or 0.
char short_escape(unsigned char byte) {
    switch (byte) {
    case '"':
        return '"';
    case '\\':
        return '\\';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    default:
        return 0;
    }
}

// DEL (0x7F) and bytes from 0x80 up count as not plain, which sends them to the UTF-8 decoder and
// keeps the output pure ASCII.
bool is_plain(unsigned char byte) {
    return byte >= 0x20U && byte < 0x7FU && byte != '"' && byte != '\\';
}

} // namespace

void append_json_string(std::string& out, std::string_view text) {
    const std::size_t before = out.size();
    out += '"';
    std::size_t position = 0;
    while (position < text.size()) {
        // Runs of plain ASCII, the bulk of calendar text, are copied as they stand.
        std::size_t run = position;
        while (run < text.size() && is_plain(static_cast<unsigned char>(text[run]))) {
            ++run;
        }
        out.append(text.data() + position, run - position);
        position = run;
        if (position == text.size()) {
            break;
        }
        const auto byte = static_cast<unsigned char>(text[position]);
        if (const char escape = short_escape(byte); escape != 0) {
            out += '\\';
            out += escape;
            ++position;
            continue;
        }
        const Utf8Step step = decode_utf8_at(text, position);
        if (!step.codePoint) {
            // Cutting back to the size at entry also drops the opening quote and the pieces
            // already written, so the caller can carry on with the same buffer.
            out.resize(before);
            throw InvalidJsonText();
        }
        const char32_t codePoint = *step.codePoint;
        if (codePoint > 0xFFFF) {
            // 0xD7C0 is 0xD800 less 0x40, which folds the usual subtraction of 0x10000 into the
            // high half. U+1F600 gives 0xD7C0 + 0x7D = 0xD83D, then 0xDC00 + 0x200 = 0xDE00.
            append_unicode_escape(out, 0xD7C0 + (codePoint >> 10U));
            append_unicode_escape(out, 0xDC00 + (codePoint & 0x3FFU));
        } else {
            append_unicode_escape(out, codePoint);
        }
        position += step.length;
    }
    out += '"';
}

void append_json_number(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The JSON library's own formatter, the one its dump() writes numbers with: shortest digits
    // that read back as the same double, exponent notation only for very small and very large
    // numbers.
    std::array<char, 64> digits{};
    const char* end =
        nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

void append_json_integer(std::string& out, std::int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room and its error code needs no check.
    std::array<char, 24> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), written.ptr);
}

} // namespace agendafetch
