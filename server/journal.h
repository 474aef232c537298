#pragma once

#include <QString>

// One line per event on standard error, with the priority prefix the systemd journal reads
// ("<6>" information, "<4>" warning, "<3>" error). Callers never pass a token, a Pushover key or a
// feed address.
namespace Journal {

void info(const QString& line);
void warning(const QString& line);
void error(const QString& line);

} // namespace Journal
