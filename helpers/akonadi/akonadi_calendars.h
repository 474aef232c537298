#pragma once

#include "snapshot_json.h"

#include <Akonadi/Collection>

#include <QDateTime>

#include <optional>

// Reading Akonadi's calendars: every collection that holds events (search folders left out, as
// they show the same events again), and their events' occurrences in a window, recurrences
// expanded by KCalendarCore in the local zone, with exceptions and moved instances in place.
namespace AkonadiCalendars {

// Every collection holding events, by id. Empty when Akonadi does not answer.
std::optional<Akonadi::Collection::List> eventCollections();

// The snapshot of the occurrences starting or running in [from, to); nothing when Akonadi does
// not answer with its calendar list. A calendar whose events it does not give is named
// unreadable.
std::optional<Snapshot> read(const QDateTime& from, const QDateTime& to);

// How the helper names a collection in its output.
QString calendarId(const Akonadi::Collection& collection);

} // namespace AkonadiCalendars
