#pragma once

#include <QByteArray>

// Outlook and Exchange name time zones the Windows way ("W. Europe Standard Time"). The table that
// maps them to IANA zones is CLDR's, kept in the tree as data (calendar/data/windows_zones.tsv)
// so that a feed reads the same on every system, whatever tables its Qt build carries.
namespace WindowsZones {

// The IANA zone a Windows zone name stands for (its default, territory 001); empty when the name
// is not a Windows zone. Names compare exactly, as Windows writes them.
[[nodiscard]] QByteArray ianaFor(const QByteArray& windowsName);

} // namespace WindowsZones
