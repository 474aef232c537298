/*
 * Decodes and counts UTF-8 text and changes the case of its ASCII letters. decode_utf8_at does the
 * checking for the others: code_point_count walks the text with it and gives up at the first bad
 * sequence, is_valid_utf8 only asks whether that count exists, and first_code_points steps over
 * bad bytes instead.
 */
#include "agendafetch/utf8_text.h"

namespace agendafetch {

namespace {

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

} // namespace

// The position must be below the size of the text. Each failure returns the default step, no code
// point and length 1, so a caller can still move on by one byte.
Utf8Step decode_utf8_at(std::string_view text, std::size_t position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80U) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        value = lead & 0x1FU;
        minimum = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        value = lead & 0x0FU;
        minimum = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        value = lead & 0x07U;
        minimum = 0x10000;
    } else {
        return {};
    }
    if (text.size() - position < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[position + i]);
        if (!is_continuation(byte)) {
            return {};
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6U) | (byte & 0x3FU);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence
    // must reach.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {};
    }
    return {value, length};
}

std::optional<std::size_t> code_point_count(std::string_view text) {
    // Most text is ASCII: count it without decoding.
    std::size_t position = 0;
    while (position < text.size() && static_cast<unsigned char>(text[position]) < 0x80U) {
        ++position;
    }
    std::size_t count = position;
    for (; position < text.size(); ++count) {
        const Utf8Step step = decode_utf8_at(text, position);
        if (!step.codePoint) {
            return std::nullopt;
        }
        position += step.length;
    }
    return count;
}

bool is_valid_utf8(std::string_view text) {
    return code_point_count(text).has_value();
}

std::string first_code_points(std::string_view text, std::size_t limit) {
    std::size_t position = 0;
    for (std::size_t count = 0; count < limit && position < text.size(); ++count) {
        position += decode_utf8_at(text, position).length;
    }
    return std::string(text.substr(0, position));
}

std::string ascii_lower(std::string_view text) {
    std::string result(text);
    // Bytes of multi-byte sequences lie outside A to Z, so valid UTF-8 stays valid and keeps its
    // length.
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

std::string ascii_upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

} // namespace agendafetch
