#pragma once

#include "agendafetch/meeting.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace agendafetch {

// Well past the snapshot size the application accepts, so reaching it means a cache built to
// exhaust memory rather than a calendar.
inline constexpr std::size_t kStoredMeetingLimit = 100'000;

// A meeting as the snapshot writes it: its id, its start and its JSON object. Made on the thread
// that decoded the meeting, so that storing it costs the calling thread nothing but a move.
struct WrittenMeeting {
    std::array<char, 64> id{};
    double start = 0;
    std::string json;

    [[nodiscard]] static WrittenMeeting of(const Meeting& meeting);
};

// Meetings keyed by id: a later record with an id already stored replaces the earlier one at its
// place, so equal starts keep the order in which their ids first appeared.
class MeetingStore {
public:
    // Throws ReadError (read_failed) past kStoredMeetingLimit distinct ids.
    void store(WrittenMeeting meeting);

    // The meetings' JSON objects sorted by start, stably; the store is left empty.
    [[nodiscard]] std::vector<std::string> take_sorted();

    [[nodiscard]] std::size_t size() const { return m_meetings.size(); }

private:
    struct IdHash {
        std::size_t operator()(const std::array<char, 64>& id) const {
            return std::hash<std::string_view>()(std::string_view(id.data(), id.size()));
        }
    };

    std::vector<WrittenMeeting> m_meetings;
    std::unordered_map<std::array<char, 64>, std::size_t, IdHash> m_positions;
};

} // namespace agendafetch
