#pragma once

#include <QString>

// Every sentence the calendar sources show the user. One table, so a reviewer or a translator
// finds them at a glance; the code and the tests both read them here.
namespace SourceTexts {

// ---- the Fantastical reader's failures, one sentence for each FantasticalReadError ----
inline const QString helperMissing =
    QStringLiteral("Calendar reader is missing. Reinstall Hourward or connect your calendars.");
inline const QString accessDenied =
    QStringLiteral("Fantastical access was denied. Connect your calendars to read your meetings.");
inline const QString databaseUnavailable =
    QStringLiteral("Fantastical’s calendar cache cannot be opened. Check that Hourward may read "
                   "Fantastical’s folder, then refresh.");
inline const QString unsupportedFormat =
    QStringLiteral("Fantastical’s calendar format changed. Connect your calendars.");
inline const QString helperFailed =
    QStringLiteral("The Fantastical reader could not run. Connect your calendars or retry.");
inline const QString invalidData =
    QStringLiteral("Fantastical returned an unreadable calendar. Retry or connect your calendars.");

// ---- the folder chooser that grants Fantastical's folder ----
inline const QString chooseFolderTitle = QStringLiteral("Connect Fantastical");
inline const QString chooseFolderMessage =
    QStringLiteral("Choose Fantastical’s Database folder. Hourward reads calendar events here and "
                   "never changes Fantastical’s files.");
inline const QString chooseFolderConfirm = QStringLiteral("Connect folder");

// ---- calendars subscribed to by address ----
// `feed` is the feed's name and host ("Work · outlook.office365.com"), `reason` a FeedFailure's
// few words.
inline QString feedFailed(const QString& feed, const QString& reason) {
    return QStringLiteral("%1 (%2)").arg(feed, reason);
}
inline QString feedStale(const QString& feed, const QString& lastRead) {
    return QStringLiteral("%1, last read %2").arg(feed, lastRead);
}

} // namespace SourceTexts
