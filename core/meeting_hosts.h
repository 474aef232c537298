#pragma once

#include <QStringView>

namespace MeetingHosts {

// Whether a lower-case host is one of the allowed meeting hosts (MeetingHostNames) or a subdomain
// of one.
[[nodiscard]] bool isAllowed(QStringView lowerCaseHost);

} // namespace MeetingHosts
