#pragma once

#include <optional>
#include <string_view>

namespace agendafetch {

// The components of an absolute URI as RFC 3986 defines them, as views into the parsed text.
struct Url {
    std::string_view scheme;
    bool hasAuthority = false;
    // Present, possibly empty, when the authority carries an "@".
    std::optional<std::string_view> userInfo;
    // Empty when there is no authority or its host is empty; IP literals keep their brackets.
    std::string_view host;
    std::optional<std::string_view> port;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

// Strict: the whole text must match the absolute-URI grammar (with an optional fragment). Nothing
// is trimmed, completed or decoded; characters outside the grammar (spaces, non-ASCII, a lone "%")
// make it no URL.
[[nodiscard]] std::optional<Url> parse_url(std::string_view text);

} // namespace agendafetch
