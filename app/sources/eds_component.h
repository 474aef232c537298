#pragma once

#include "app/sources/calendar_occurrence.h"

#include <QList>
#include <QStringList>

typedef struct _ECalClient ECalClient; // NOLINT(bugprone-reserved-identifier): libecal's name

// The occurrences of a data-server calendar, as the server's own instance generation expands
// them (recurrence rules, exceptions and time zones as the server resolves them).
namespace EdsComponent {

// The occurrences overlapping [from, to), in the server's order. `userAddresses` are the user's
// own e-mail addresses (with or without "mailto:"), compared without regard to case. Blocks until
// the server answers: call it on the session's thread only.
QList<CalendarOccurrence> occurrences(ECalClient* client, double from, double to,
                                      const QStringList& userAddresses);

} // namespace EdsComponent
