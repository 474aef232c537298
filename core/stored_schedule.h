#pragma once

#include "core/meeting.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The user's own schedule data as it is stored in JSON, read back the same way by the application
// and by the command line's upload.
namespace StoredSchedule {

// The choices kept under "meetingChoices": a JSON object of meeting id to boolean. Nothing when
// it is not exactly that.
[[nodiscard]] std::optional<QHash<QString, bool>> choices(const QByteArray& json);

// The meetings added by hand: a JSON array of meeting records. Nothing when it is not an array or
// any record does not decode.
[[nodiscard]] std::optional<QList<Meeting>> manualMeetings(const QByteArray& json);

} // namespace StoredSchedule
