#pragma once

#include "core/meeting.h"

#include <QList>

#include <optional>

// When the phone is pushed for a meeting, tried again, given up on and asked about its receipt.
// Pure rules: whoever sends (this computer standing in for the server, or the server) keeps the
// state they read.
namespace PhoneCadence {

// How long before a start the phone is pushed, one entry a push, earliest first.
using PushStages = QList<double>;
// This computer pushes once, two minutes before the start.
inline const PushStages desktopStages{120};
// A server that watches the calendars all day also warns ten minutes before.
inline const PushStages serverStages{600, 120};

// The stage due at `now` for a meeting whose first `sent` stages went out: the latest one whose
// time has come, so a sender that comes late pushes once rather than once a stage. None when the
// meeting is acknowledged, no longer eligible (Meeting::eligible), not yet due, or every stage
// that has come was sent. NaN in any time gives none.
[[nodiscard]] std::optional<qsizetype> dueStage(const Meeting& meeting, double now,
                                                bool acknowledged, qsizetype sent,
                                                const PushStages& stages);

// A push that failed goes again after this many seconds.
inline constexpr double retryDelay = 30;
// Receipts of unacknowledged pushes are asked about at most this often.
inline constexpr double receiptInterval = 15;

// When a push that failed at `now` may go again: never when Pushover refused the message itself,
// since it would refuse it again.
[[nodiscard]] double retryAfter(double now, bool refusedByPushover);

// Whether the receipts are due again, the last poll having been at `lastPoll`.
[[nodiscard]] bool receiptsDue(double lastPoll, double now);

} // namespace PhoneCadence
