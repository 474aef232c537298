#pragma once

#include <QString>
#include <QStringList>

class Settings;

// Who "you" are among an event's attendees: the e-mail addresses whose answers to invitations are
// the user's own. An iCalendar file names attendees but never says which of them is its reader,
// so the addresses come from what the desktop knows about the user.
namespace CalendarUserAddresses {

// The addresses Evolution keeps for the user in its source files (`folder`, normally
// ~/.config/evolution/sources): the address of each mail identity ("Address" in
// [Mail Identity]) and the address each CalDAV calendar schedules with ("EmailAddress" in
// [WebDAV Backend]). Unreadable or malformed files contribute nothing.
[[nodiscard]] QStringList evolution(const QString& folder);

// Evolution's source folder under the user's configuration folder.
[[nodiscard]] QString evolutionSourcesFolder();

// The addresses of the setting `calendarUserAddresses`, then Evolution's, without repeats
// (compared without regard to case).
[[nodiscard]] QStringList of(const Settings& settings);

} // namespace CalendarUserAddresses
