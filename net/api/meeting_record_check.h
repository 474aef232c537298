#pragma once

#include "core/meeting.h"

#include <QString>

#include <optional>

// What a meeting record from a computer must be before a server keeps it: what the desktop makes
// and sends itself. Its id is a meeting identity (64 lowercase hex digits, the tag its phone
// alerts carry), its times are finite with the end not before the start, its title is at most as
// long as a meeting added by hand may be, and a join link is one the desktop would open, no
// longer than an added meeting's link.
namespace MeetingRecordCheck {

// A meeting id as the identity gives it.
[[nodiscard]] bool validId(const QString& id);

// Absent when the record is acceptable, otherwise the field at fault and why.
[[nodiscard]] std::optional<QString> problem(const Meeting& meeting);

} // namespace MeetingRecordCheck
