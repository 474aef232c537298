#pragma once

#include "core/alert_record.h"
#include "core/meeting.h"

#include <QHash>
#include <QList>
#include <QString>

// Merges the meeting sources into one clean list and decides which meetings may interrupt.
namespace MeetingSelection {

// Whether the meeting is on the alert schedule: never when cancelled or all-day; otherwise the
// user's override when there is one (keyed by id); otherwise manual meetings, and meetings whose
// link is a safe link to an allowed meeting host.
[[nodiscard]] bool includes(const Meeting& meeting, const QHash<QString, bool>& overrides);

// Whether the meeting is still to alert: selected (`includes`) and its record, if any, not
// acknowledged.
[[nodiscard]] bool isScheduled(const Meeting& meeting, const QHash<QString, bool>& overrides,
                               const QHash<QString, AlertRecord>& records);

// Every upcoming meeting of the sources: local first, then manual, then saved (saved meetings
// from this computer's own calendar are dropped when the Fantastical read is fresh). Only
// meetings eligible at `now` are kept, the first occurrence of an id wins, and the result is
// deduplicated. No selection is applied.
[[nodiscard]] QList<Meeting> candidates(const QList<Meeting>& local, const QList<Meeting>& saved,
                                        const QList<Meeting>& manual, bool fantasticalFresh,
                                        double now);

// What a schedule upload sends the server: the snapshot's meetings followed by the added ones,
// deduplicated (so sorted by start), keeping those on the alert schedule (`includes`). No time
// window is applied beyond the snapshot's own.
[[nodiscard]] QList<Meeting> uploaded(const QList<Meeting>& snapshot, const QList<Meeting>& manual,
                                      const QHash<QString, bool>& overrides);

class Deduplication;
// The same, deduplicating through `deduplicate`.
[[nodiscard]] QList<Meeting> candidates(const QList<Meeting>& local, const QList<Meeting>& saved,
                                        const QList<Meeting>& manual, bool fantasticalFresh,
                                        double now, Deduplication& deduplicate);

// Sorted by start, then id; a meeting is dropped when an earlier one has the same trimmed,
// lower-cased title, the same whole-second start and end, and the same link text. A meeting whose
// start or end has no whole-second value (not finite, or outside the signed 64-bit range) has no
// duplicate key: it is always kept and never makes another one a duplicate. Starts that are NaN
// sort last.
[[nodiscard]] QList<Meeting> deduplicated(QList<Meeting> meetings);

// `deduplicated` for a caller that hands it the same meetings again and again, as the refresh does
// every 30 seconds: while they are identical to the last ones (`Meeting::identical`), the last
// answer is given again. Comparing costs a fraction of computing a key per meeting.
class Deduplication {
public:
    [[nodiscard]] QList<Meeting> operator()(QList<Meeting> meetings);

private:
    // The answer is always `deduplicated(m_meetings)`, none for none to begin with.
    QList<Meeting> m_meetings;
    QList<Meeting> m_answer;
};

} // namespace MeetingSelection
