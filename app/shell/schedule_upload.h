#pragma once

#include "core/meeting.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The alert schedule the command line uploads to the user's server at once: the meetings read from
// Fantastical and the meetings the user added, without duplicates, as far as they may alert.
namespace ScheduleUpload {

// The user's choices as stored under "meetingChoices": a JSON object of meeting id to boolean.
// Empty when absent or when it is not exactly that.
[[nodiscard]] QHash<QString, bool> overrides(const std::optional<QByteArray>& stored);

// The added meetings as stored in the secret "manual-meetings": a JSON array of meeting records.
// Empty when absent or when any part of it does not decode.
[[nodiscard]] QList<Meeting> manualMeetings(const QString& stored);

// The snapshot's meetings followed by the added ones, deduplicated (so sorted by start), keeping
// those on the alert schedule. No time window is applied beyond the snapshot's own.
[[nodiscard]] QList<Meeting> selected(const QList<Meeting>& snapshot, const QList<Meeting>& manual,
                                      const QHash<QString, bool>& overrides);

} // namespace ScheduleUpload
