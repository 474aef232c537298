#pragma once

#include <mutex>
#include <string_view>

struct _icaltimezone; // NOLINT(bugprone-reserved-identifier): libical's own name
struct icalproperty_impl;
struct icaltimetype;

namespace icalendar {

// libical keeps its built-in zones in one table for the whole process, and changes it behind its
// readers' backs: the table is filled on first use, a name missing from it is appended, and a
// zone's first use replaces its name strings while another thread's lookup may be comparing them.
// So every thread keeps to one discipline:
// - `prepare_zones()` once, before a second thread calls libical;
// - built-in zones only through `builtin_zone()`, which hands them out already loaded, so that
//   converting times in them later never makes libical load them on another thread;
// - an EXDATE's time only through `excluded_time()`: libical's getter for it looks the TZID up in
//   the table (the getters of the other properties' times do not);
// - any other libical call that may look a zone up by its TZID (a component's start, end or due
//   time) inside `lock_zones()`; code that cannot be held to that (a calendar server's client
//   library) runs after `load_every_builtin_zone()`.
// Converting times in a zone needs no lock of ours: libical serialises the work on a zone's
// changes itself.

// Fills the table and loads what every run needs (UTC, the recurrence expander's calendar data).
// Later calls do nothing.
void prepare_zones();

// The one lock around libical's table of built-in zones. Not recursive: no call of this library
// takes it while its caller holds it, except `builtin_zone_locked`.
[[nodiscard]] std::unique_lock<std::mutex> lock_zones();

// A built-in zone by its TZID, either a location ("Europe/Berlin") or libical's own prefixed form,
// loaded; nullptr when libical knows no such zone. The zone lives as long as the process.
[[nodiscard]] _icaltimezone* builtin_zone(std::string_view tzid);

// The same, for a caller that holds `lock_zones()`.
[[nodiscard]] _icaltimezone* builtin_zone_locked(std::string_view tzid,
                                                 const std::unique_lock<std::mutex>& held);

// Loads every zone of the table, for a process where code outside this discipline (a calendar
// server's client library on its own threads) looks zones up: a table whose zones are all loaded
// is only read by lookups of the names it holds. Takes some tens of milliseconds, once.
void load_every_builtin_zone();

// An EXDATE property's time, with the zone its TZID names when libical finds one.
[[nodiscard]] icaltimetype excluded_time(icalproperty_impl* exdate);

} // namespace icalendar
