#pragma once

#include "agendafetch/meeting.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace agendafetch {

// Well past the snapshot size the application accepts, so reaching it means a cache built to
// exhaust memory rather than a calendar.
inline constexpr std::size_t kStoredMeetingLimit = 100'000;

// Meetings keyed by id: a later record with an id already stored replaces the earlier one at its
// place, so equal starts keep the order in which their ids first appeared.
class MeetingStore {
public:
    // Throws ReadError (read_failed) past kStoredMeetingLimit distinct ids.
    void store(Meeting meeting);

    // The meetings sorted by start, stably; the store is left empty.
    [[nodiscard]] std::vector<Meeting> take_sorted();

    [[nodiscard]] std::size_t size() const { return m_meetings.size(); }

private:
    std::vector<Meeting> m_meetings;
    std::unordered_map<std::string, std::size_t> m_positions;
};

} // namespace agendafetch
