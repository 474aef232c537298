#pragma once

#include <QLatin1String>
#include <QStringView>

#include <array>

namespace MeetingHosts {

// The video-meeting services whose links alert by default, in the order they are tried: Zoom,
// Google Meet, Microsoft Teams (work), Microsoft Teams (personal), Webex, Whereby, Jitsi Meet.
inline constexpr std::array<QLatin1String, 7> allowed{
    QLatin1String("zoom.us"),
    QLatin1String("meet.google.com"),
    QLatin1String("teams.microsoft.com"),
    QLatin1String("teams.live.com"),
    QLatin1String("webex.com"),
    QLatin1String("whereby.com"),
    QLatin1String("meet.jit.si"),
};

// Whether a lower-case host is one of the allowed hosts or a subdomain of one ("." plus the host
// at its end); a host that merely ends with the same letters does not count.
[[nodiscard]] bool isAllowed(QStringView lowerCaseHost);

} // namespace MeetingHosts
