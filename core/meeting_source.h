#pragma once

#include <QLatin1StringView>

// The tags in Meeting::source: where a meeting was read. The server keeps them as they are sent.
namespace MeetingSource {

// This computer's calendars (the data server, calendar folders, Fantastical).
inline constexpr QLatin1StringView mac{"mac"};
// Added by hand in the add-meeting sheet.
inline constexpr QLatin1StringView manual{"manual"};

} // namespace MeetingSource
