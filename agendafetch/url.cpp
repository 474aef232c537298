/*
 * Splits a URI into views of its parts and refuses the whole text as soon as one part breaks the
 * grammar. parse_url cuts off scheme, fragment, query, authority and path in that order, so that a
 * delimiter inside one part is not taken for the start of another. parse_authority then separates
 * user information, port and host. The small predicates only check characters and shapes. The
 * views point into the caller's buffer, which must outlive the result.
 */
#include "agendafetch/url.h"

#include <cstddef>

namespace agendafetch {

namespace {

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_unreserved(char c) {
    return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Delimiters that all_allowed accepts in whichever part it checks. ":", "/", "?" and "@" are left
// out because they separate parts; callers pass them as extras where they are plain data.
bool is_sub_delim(char c) {
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}

// True when every character is unreserved, a sub-delimiter, one of `extra`, or a complete
// percent-encoded octet.
bool all_allowed(std::string_view text, std::string_view extra) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must exist before they are read: in "a%4" i is 1 and 1 + 2 reaches the
            // size 3, so the text is refused.
            if (i + 2 >= text.size()) {
                return false;
            }
            if (!is_hex(text[i + 1]) || !is_hex(text[i + 2])) {
                return false;
            }
            i += 2;
        } else if (!is_unreserved(c) && !is_sub_delim(c) &&
                   extra.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool is_dec_octet(std::string_view text) {
    // Three digits at most keep the value below 1000, so it cannot overflow. "0" passes, but "01"
    // is refused for its leading zero.
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    int value = 0;
    for (const char c : text) {
        if (!is_digit(c)) {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value <= 255;
}

bool is_ipv4(std::string_view text) {
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.');
        // The first three parts need a dot after them and the fourth must have none: "1.2.3" fails
        // at part 2, "1.2.3.4.5" at part 3.
        if ((part < 3) == (dot == std::string_view::npos)) {
            return false;
        }
        if (!is_dec_octet(text.substr(0, dot))) {
            return false;
        }
        text = part < 3 ? text.substr(dot + 1) : std::string_view();
    }
    return true;
}

bool is_h16(std::string_view text) {
    if (text.empty() || text.size() > 4) {
        return false;
    }
    for (const char c : text) {
        if (!is_hex(c)) {
            return false;
        }
    }
    return true;
}

// Groups of h16 separated by ":", the last of which may be an IPv4 address worth two groups.
// Returns the number of 16-bit pieces, or -1 when malformed. An empty text has none.
int count_pieces(std::string_view text, bool ipv4Allowed) {
    // Only a wholly empty side of "::" counts as zero. A trailing colon, as in "1:", leaves an
    // empty last group to the loop, where is_h16 refuses it.
    if (text.empty()) {
        return 0;
    }
    int pieces = 0;
    for (;;) {
        const std::size_t colon = text.find(':');
        const std::string_view group = text.substr(0, colon);
        if (colon == std::string_view::npos) {
            if (ipv4Allowed && group.find('.') != std::string_view::npos) {
                return is_ipv4(group) ? pieces + 2 : -1;
            }
            return is_h16(group) ? pieces + 1 : -1;
        }
        if (!is_h16(group)) {
            return -1;
        }
        ++pieces;
        text = text.substr(colon + 1);
    }
}

bool is_ipv6(std::string_view text) {
    const std::size_t gap = text.find("::");
    if (gap == std::string_view::npos) {
        return count_pieces(text, true) == 8;
    }
    const std::string_view before = text.substr(0, gap);
    const std::string_view after = text.substr(gap + 2);
    if (after.find("::") != std::string_view::npos) {
        return false;
    }
    // An IPv4 address may only end the literal, so the part before the gap must not hold one. The
    // gap stands for at least one group, hence 7 and not 8: "1::2" gives 1 + 1 and passes.
    const int head = count_pieces(before, false);
    const int tail = count_pieces(after, true);
    return head >= 0 && tail >= 0 && head + tail <= 7;
}

bool is_ip_future(std::string_view text) {
    if (text.size() < 4 || (text[0] != 'v' && text[0] != 'V')) {
        return false;
    }
    std::size_t i = 1;
    while (i < text.size() && is_hex(text[i])) {
        ++i;
    }
    if (i == 1 || i >= text.size() || text[i] != '.' || i + 1 == text.size()) {
        return false;
    }
    for (const char c : text.substr(i + 1)) {
        if (!is_unreserved(c) && !is_sub_delim(c) && c != ':') {
            return false;
        }
    }
    return true;
}

bool is_host(std::string_view host) {
    if (host.starts_with('[')) {
        if (!host.ends_with(']')) {
            return false;
        }
        const std::string_view literal = host.substr(1, host.size() - 2);
        return is_ipv6(literal) || is_ip_future(literal);
    }
    // Covers names and dotted IPv4 addresses alike, and accepts an empty host.
    return all_allowed(host, "");
}

bool parse_authority(std::string_view authority, Url& url) {
    // Searching from the end leaves an earlier "@" in the user information, where all_allowed
    // refuses it.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        url.userInfo = authority.substr(0, at);
        if (!all_allowed(*url.userInfo, ":")) {
            return false;
        }
        authority = authority.substr(at + 1);
    }
    // A port follows the last ":" that is not inside an IP literal.
    const std::size_t literalEnd = authority.starts_with('[') ? authority.find(']') : 0;
    if (literalEnd == std::string_view::npos) {
        return false;
    }
    // Starting at the closing bracket skips the colons of an IPv6 address: "[::1]:80" has its
    // bracket at 4 and its port colon at 5. Without brackets the search starts at 0, and a second
    // colon lands in the port, where it fails as a non-digit.
    const std::size_t colon = authority.find(':', literalEnd);
    if (colon != std::string_view::npos) {
        url.port = authority.substr(colon + 1);
        for (const char c : *url.port) {
            if (!is_digit(c)) {
                return false;
            }
        }
        authority = authority.substr(0, colon);
    }
    url.host = authority;
    return is_host(url.host);
}

} // namespace

std::optional<Url> parse_url(std::string_view text) {
    Url url;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0])) {
        return std::nullopt;
    }
    url.scheme = text.substr(0, colon);
    for (const char c : url.scheme) {
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
    }
    std::string_view rest = text.substr(colon + 1);

    // The fragment goes first because it may itself contain "?" and "/". A second "#" stays inside
    // it and is refused.
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
        if (!all_allowed(*url.fragment, ":@/?")) {
            return std::nullopt;
        }
    }
    if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
        url.query = rest.substr(question + 1);
        rest = rest.substr(0, question);
        if (!all_allowed(*url.query, ":@/?")) {
            return std::nullopt;
        }
    }
    if (rest.starts_with("//")) {
        url.hasAuthority = true;
        const std::size_t slash = rest.find('/', 2);
        // Without a slash, npos - 2 is still far beyond the length of the text, so substr stops at
        // its end.
        const std::string_view authority = rest.substr(2, slash - 2);
        url.path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (!parse_authority(authority, url)) {
            return std::nullopt;
        }
    } else {
        url.path = rest;
    }
    if (!all_allowed(url.path, ":@/")) {
        return std::nullopt;
    }
    return url;
}

} // namespace agendafetch
