#pragma once

#include "core/meeting.h"

#include <QHash>
#include <QList>
#include <QString>

// How the alert schedule is put together from what this computer read and the user's server's
// copy.
namespace ScheduleMerge {

// The server list first (the first occurrence of an id wins), then every local meeting: in the
// place of a server meeting with the same id, or appended.
[[nodiscard]] QList<Meeting> merged(const QList<Meeting>& server, const QList<Meeting>& local);

// The schedule after the server answered: `chosen` merged over the server's meetings that the
// user's choices include, except those read on a Mac (this computer reports its own; the server's
// copy of them is old), deduplicated.
[[nodiscard]] QList<Meeting> withServer(const QList<Meeting>& serverEvents,
                                        const QList<Meeting>& chosen,
                                        const QHash<QString, bool>& overrides);

// The schedule while the server cannot be reached: `chosen` merged over the server's last copy
// (the meetings the user's choices include; those read on a Mac only while Fantastical cannot be
// read here), ordered by start with ties kept in merge order.
[[nodiscard]] QList<Meeting> fallback(const QList<Meeting>& lastServerEvents,
                                      const QList<Meeting>& chosen,
                                      const QHash<QString, bool>& overrides,
                                      bool fantasticalConnected);

} // namespace ScheduleMerge
