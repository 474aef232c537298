#pragma once

// Plain C++ on purpose: the calendar helper program, which links no Qt and nothing of the
// application, decides by this same list and rule which links in its meetings are meeting links.

#include <algorithm>
#include <array>
#include <string_view>

namespace MeetingHostNames {

// The video-meeting services whose links alert by default: Zoom, Google Meet, Microsoft Teams
// (work), Microsoft Teams (personal), Webex, Whereby, Jitsi Meet.
inline constexpr std::array<std::string_view, 7> allowed{
    "zoom.us",   "meet.google.com", "teams.microsoft.com", "teams.live.com",
    "webex.com", "whereby.com",     "meet.jit.si",
};

// Whether a lower-case host is one of the allowed hosts or a subdomain of one ("." plus the host
// at its end); a host that merely ends with the same letters does not count.
[[nodiscard]] constexpr bool isAllowed(std::string_view lowerCaseHost) {
    return std::any_of(allowed.begin(), allowed.end(), [&](std::string_view host) {
        return lowerCaseHost == host ||
               (lowerCaseHost.size() > host.size() + 1 && lowerCaseHost.ends_with(host) &&
                lowerCaseHost[lowerCaseHost.size() - host.size() - 1] == '.');
    });
}

} // namespace MeetingHostNames
