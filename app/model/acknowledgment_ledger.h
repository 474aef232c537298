#pragma once

#include "core/alert_record.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The file that keeps every meeting's alert record across restarts: one JSON object, meeting id to
// record.
namespace AcknowledgmentLedger {

using Records = QHash<QString, AlertRecord>;

// Above this many records a save drops the ones shown long ago.
inline constexpr qsizetype pruneAbove = 2000;
// A record shown this long ago or earlier is dropped by pruning (30 days).
inline constexpr double keepShownFor = 2'592'000;

// Absent unless the whole document is an object of valid records.
[[nodiscard]] std::optional<Records> decode(const QByteArray& document);
[[nodiscard]] QByteArray encode(const Records& records);

// With more than `pruneAbove` records, keeps only those never shown or shown within the last 30
// days; otherwise returns them unchanged. Old records of meetings long past are all that grows the
// file, and none of them can alert again.
[[nodiscard]] Records pruned(const Records& records, double now);

// Moves a ledger that could not be decoded out of the way, to "<name>.corrupt-<UTC time>" beside
// it, so that the next save cannot overwrite it; answers the new file's name, or none when it
// could not be moved. Its records are what stops phone alerts already sent from repeating: the
// user may want them back.
[[nodiscard]] std::optional<QString> keepAside(const QString& path, double now);

} // namespace AcknowledgmentLedger
