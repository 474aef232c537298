#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace agendafetch {

inline constexpr std::size_t kLinkLengthLimit = 2000;

// The text itself when it is an acceptable link: an absolute URL with the scheme https, msteams
// or zoommtg, a host, no user name or password, and at most 2000 characters.
[[nodiscard]] std::optional<std::string> safe_link(const std::optional<std::string>& text);

// The first "https://" link in free text that is safe and on a meeting host, with trailing
// sentence punctuation taken off.
[[nodiscard]] std::optional<std::string> meeting_link(std::string_view text);

} // namespace agendafetch
