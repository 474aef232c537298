#include "agendafetch/links.h"

#include "agendafetch/url.h"
#include "agendafetch/utf8_text.h"
#include "core/meeting_host_names.h"

namespace agendafetch {

namespace {

// Whitespace as a Unicode-aware pattern's "\s" sees it.
bool is_whitespace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// A step without a code point does not end the link, so its bytes stay in the candidate for
// safe_link to judge.
bool ends_link(const Utf8Step& step) {
    if (!step.codePoint) {
        return false;
    }
    const char32_t c = *step.codePoint;
    return is_whitespace(c) || c == '<' || c == '>' || c == '"' || c == '\'';
}

std::string_view strip_trailing_punctuation(std::string_view candidate) {
    const std::size_t end = candidate.find_last_not_of(".,);]");
    return end == std::string_view::npos ? std::string_view() : candidate.substr(0, end + 1);
}

} // namespace

std::optional<std::string> safe_link(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    // The limit counts code points, not bytes, so 2000 two-byte characters still pass.
    const std::optional<std::size_t> length = code_point_count(*text);
    if (!length || *length > kLinkLengthLimit) {
        return std::nullopt;
    }
    const std::optional<Url> url = parse_url(*text);
    if (!url || url->host.empty() || url->userInfo) {
        return std::nullopt;
    }
    const std::string scheme = ascii_lower(url->scheme);
    if (scheme != "https" && scheme != "msteams" && scheme != "zoommtg") {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> meeting_link(std::string_view text) {
    static constexpr std::string_view prefix = "https://";
    std::size_t position = text.find(prefix);
    while (position != std::string_view::npos) {
        std::size_t end = position + prefix.size();
        while (end < text.size()) {
            const Utf8Step step = decode_utf8_at(text, end);
            if (ends_link(step)) {
                break;
            }
            end += step.length;
        }
        if (end == position + prefix.size()) {
            position = text.find(prefix, position + 1);
            continue;
        }
        const std::string candidate(
            strip_trailing_punctuation(text.substr(position, end - position)));
        if (std::optional<std::string> link = safe_link(candidate)) {
            // Dereferencing is sound because safe_link returns only text that parse_url accepted.
            if (MeetingHostNames::isAllowed(ascii_lower(parse_url(*link)->host))) {
                return link;
            }
        }
        position = text.find(prefix, end);
    }
    return std::nullopt;
}

} // namespace agendafetch
