#pragma once

#include "core/meeting.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The alert schedule the command line uploads to the user's server at once: what it reads and
// sends; which meetings go is MeetingSelection::uploaded.
namespace ScheduleUpload {

// The user's choices as stored under "meetingChoices": a JSON object of meeting id to boolean.
// Empty when absent or when it is not exactly that.
[[nodiscard]] QHash<QString, bool> overrides(const std::optional<QByteArray>& stored);

// The added meetings as stored in the secret "manual-meetings": a JSON array of meeting records.
// Empty when absent or when any part of it does not decode.
[[nodiscard]] QList<Meeting> manualMeetings(const QString& stored);

// The upload's body: {"events": [meeting records]}, compact.
[[nodiscard]] QByteArray body(const QList<Meeting>& meetings);

} // namespace ScheduleUpload
