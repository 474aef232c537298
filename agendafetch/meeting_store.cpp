#include "agendafetch/meeting_store.h"

#include "agendafetch/failure.h"

#include <algorithm>

namespace agendafetch {

void MeetingStore::store(Meeting meeting) {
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

std::vector<Meeting> MeetingStore::take_sorted() {
    std::vector<Meeting> result = std::move(m_meetings);
    m_meetings.clear();
    m_positions.clear();
    std::stable_sort(result.begin(), result.end(),
                     [](const Meeting& a, const Meeting& b) { return a.start < b.start; });
    return result;
}

} // namespace agendafetch
