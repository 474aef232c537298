#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

// The application's own folder for files it keeps between runs ("Hourward" in the user's data
// folder, $XDG_DATA_HOME or ~/.local/share), readable only by the user.
namespace AppFolder {

// The folder, created with its parents when missing (mode 0700), and narrowed to 0700 when it
// exists with a wider mode. A failure to create or narrow it is not reported here: the first
// write into it fails instead.
QString path();

// The acknowledgment ledger.
QString ledgerPath();

enum class WriteError { failed };

// Replaces `file` with `bytes` as a whole (readers see the old or the new content, never a mix),
// readable and writable by the user only.
[[nodiscard]] Result<Done, WriteError> writeAtomically(const QString& file,
                                                       const QByteArray& bytes);

} // namespace AppFolder
