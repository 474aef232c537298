#include "icalendar/component_nesting.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace icalendar {

namespace {

bool starts_with_ignoring_case(std::string_view text, std::size_t position, std::string_view word) {
    if (text.size() - position < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = text[position + i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != word[i]) {
            return false;
        }
    }
    return true;
}

bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The text as the parser reads its lines: a line break followed by a space or a tab continues the
// line before it. Only CRLF and LF break lines for the parser; a bare CR is an ordinary character.
std::string unfolded(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool crlfFold = text[i] == '\r' && i + 2 < text.size() && text[i + 1] == '\n' &&
                              (text[i + 2] == ' ' || text[i + 2] == '\t');
        const bool lfFold =
            text[i] == '\n' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t');
        if (crlfFold || lfFold) {
            i += crlfFold ? 2 : 1;
            continue;
        }
        lines += text[i];
    }
    return lines;
}

} // namespace

// Errs high on purpose: a BEGIN counts at the start of any line, after LF or a bare CR, and
// whatever follows the word other than a name character ("BEGIN:", "BEGIN;X=1:", "BEGIN :"); an
// END counts only as "END:" after LF, the form the parser surely reads as one. A bare CR does not
// end the parser's line, so an END behind one closes nothing.
bool component_nesting_within_limit(std::string_view text) {
    const std::string lines = unfolded(text);
    int depth = 0;
    for (std::size_t position = 0; position < lines.size(); ++position) {
        const char before = position == 0 ? '\n' : lines[position - 1];
        if (before != '\n' && before != '\r') {
            continue;
        }
        const std::size_t afterBegin = position + 5;
        const bool begins = starts_with_ignoring_case(lines, position, "BEGIN") &&
                            afterBegin < lines.size() && !is_name_character(lines[afterBegin]);
        if (begins) {
            if (++depth > kComponentNestingLimit) {
                return false;
            }
        } else if (before == '\n' && starts_with_ignoring_case(lines, position, "END:")) {
            depth = std::max(depth - 1, 0);
        }
    }
    return true;
}

} // namespace icalendar
