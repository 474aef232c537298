/*
 * Parses tab-separated zone text built into the program into one hash on the first lookup, and
 * answers each later lookup from that same hash.
 */
#include "calendar/windows_zones.h"

#include <QHash>
#include <QList>

namespace {

// The table's text, generated at build time from calendar/data/windows_zones.tsv.
#include "windows_zones_data.inc"

QHash<QByteArray, QByteArray> parsedTable() {
    QHash<QByteArray, QByteArray> table;
    const QList<QByteArray> lines = QByteArray(kWindowsZonesData).split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        // A line without a tab, or with nothing before it, is dropped; trimming the value also
        // removes a carriage return left by CRLF line ends.
        if (tab > 0)
            table.insert(line.left(tab), line.mid(tab + 1).trimmed());
    }
    return table;
}

} // namespace

namespace WindowsZones {

QByteArray ianaFor(const QByteArray& windowsName) {
    static const QHash<QByteArray, QByteArray> table = parsedTable();
    return table.value(windowsName);
}

} // namespace WindowsZones
