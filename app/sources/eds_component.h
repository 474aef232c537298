#pragma once

#include "calendar/calendar_occurrence.h"

#include <QList>
#include <QStringList>

#include <optional>

typedef struct _ECalClient ECalClient;     // NOLINT(bugprone-reserved-identifier): libecal's name
typedef struct _GCancellable GCancellable; // NOLINT(bugprone-reserved-identifier): GIO's name

// The occurrences of a data-server calendar, as the server's own instance generation expands
// them (recurrence rules, exceptions and time zones as the server resolves them).
namespace EdsComponent {

// At most this many occurrences of one event are taken; the rest of a series repeating faster
// than anyone meets is left out.
inline constexpr int maxOccurrencesPerEvent = 5000;

// The occurrences overlapping [from, to), in the server's order; none when the server could not
// be asked. Events whose recurrence rule would cost more to expand than the local store allows
// are left out before the server expands anything. `userAddresses` are the user's own e-mail
// addresses (with or without "mailto:"), compared without regard to case. Blocks until the server
// answers or `cancel` is cancelled: call it on the session's thread only.
std::optional<QList<CalendarOccurrence>> occurrences(ECalClient* client, double from, double to,
                                                     const QStringList& userAddresses,
                                                     GCancellable* cancel);

} // namespace EdsComponent
