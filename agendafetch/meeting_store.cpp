#include "agendafetch/meeting_store.h"

#include "agendafetch/failure.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace agendafetch {

namespace {

// Room for a meeting's object with a title and a link of common length.
constexpr std::size_t kTypicalJsonSize = 384;

} // namespace

WrittenMeeting WrittenMeeting::of(const Meeting& meeting) {
    WrittenMeeting written;
    // Validated ids are exactly 64 characters.
    std::copy_n(meeting.id.begin(), std::min(meeting.id.size(), written.id.size()),
                written.id.begin());
    written.start = meeting.start;
    written.json.reserve(kTypicalJsonSize);
    meeting.append_json(written.json);
    return written;
}

void MeetingStore::store(WrittenMeeting meeting) {
    if (const auto found = m_positions.find(meeting.id); found != m_positions.end()) {
        m_meetings[found->second] = std::move(meeting);
        return;
    }
    if (m_meetings.size() >= kStoredMeetingLimit) {
        throw ReadError(Failure::readFailed);
    }
    m_positions.emplace(meeting.id, m_meetings.size());
    m_meetings.push_back(std::move(meeting));
}

std::vector<std::string> MeetingStore::take_sorted() {
    // Indices are sorted, not meetings: each meeting's text then moves once, into its place.
    std::vector<std::uint32_t> order(m_meetings.size());
    std::iota(order.begin(), order.end(), 0U);
    std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        return m_meetings[a].start < m_meetings[b].start;
    });
    std::vector<std::string> sorted;
    sorted.reserve(order.size());
    for (const std::uint32_t index : order) {
        sorted.push_back(std::move(m_meetings[index].json));
    }
    m_meetings.clear();
    m_positions.clear();
    return sorted;
}

} // namespace agendafetch
