/*
 * Turns the symbol names used by the views into icon names and then into SVG files of the Adwaita
 * theme. A lookup goes through two maps, a fixed table from symbol to icon name and an index from
 * icon name to path. Each map is built on first use and kept until the program ends. A name
 * missing from either one gives an empty string, not an error.
 */
#include "app/ui/symbols.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace {

// The one table from the views' symbol names to the theme's icons. Filled shapes and outlines of
// one symbol share an icon: the symbolic theme has one weight.
const QHash<QString, QString>& table() {
    // Keys must match the whole name exactly, including case: "bell.badge" needs its own entry and
    // doesn't fall back to "bell".
    static const QHash<QString, QString> symbols{
        {"arrow.clockwise", "view-refresh-symbolic"},
        {"arrow.down.circle", "folder-download-symbolic"},
        {"arrow.triangle.2.circlepath", "emblem-synchronizing-symbolic"},
        {"arrow.up.right.square", "send-to-symbolic"},
        {"bell", "preferences-system-notifications-symbolic"},
        {"bell.badge", "preferences-system-notifications-symbolic"},
        {"bell.badge.fill", "preferences-system-notifications-symbolic"},
        {"bell.fill", "preferences-system-notifications-symbolic"},
        {"calendar", "x-office-calendar-symbolic"},
        {"calendar.badge.checkmark", "x-office-calendar-symbolic"},
        {"checkmark", "object-select-symbolic"},
        {"checkmark.circle", "emblem-ok-symbolic"},
        {"checkmark.circle.fill", "emblem-ok-symbolic"},
        {"clock.arrow.circlepath", "document-open-recent-symbolic"},
        {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
        {"eye", "view-reveal-symbolic"},
        {"gearshape", "preferences-system-symbolic"},
        {"info.circle.fill", "help-about-symbolic"},
        {"iphone", "phone-apple-iphone-symbolic"},
        {"iphone.radiowaves.left.and.right", "phone-apple-iphone-symbolic"},
        {"line.3.horizontal.decrease.circle", "view-list-symbolic"},
        {"link", "insert-link-symbolic"},
        {"macwindow", "video-display-symbolic"},
        {"macwindow.on.rectangle", "video-joined-displays-symbolic"},
        {"paperplane", "mail-send-symbolic"},
        {"plus", "list-add-symbolic"},
        {"plus.circle", "list-add-symbolic"},
        {"power", "system-shutdown-symbolic"},
        {"server.rack", "network-server-symbolic"},
        {"speaker.wave.2", "audio-volume-high-symbolic"},
        {"video", "camera-video-symbolic"},
        {"video.fill", "camera-video-symbolic"},
        {"xmark", "window-close-symbolic"},
    };
    return symbols;
}

// Every scalable icon of the theme by name, found once: the theme sorts icons into context
// folders that the name alone does not tell.
const QHash<QString, QString>& themeFiles() {
    // The scan runs on the first call only, so icons installed later are not noticed until the
    // program restarts. Without the theme the map stays empty.
    static const QHash<QString, QString> files = [] {
        QHash<QString, QString> found;
        // The theme may exist in several data folders, and all of them are scanned.
        const QStringList roots = QStandardPaths::locateAll(
            QStandardPaths::GenericDataLocation, QStringLiteral("icons/Adwaita/scalable"),
            QStandardPaths::LocateDirectory);
        for (const QString& root : roots) {
            QDirIterator it(root, {QStringLiteral("*.svg")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // Only the last suffix is removed, so "view-refresh-symbolic.svg" is stored as
                // "view-refresh-symbolic", the form the table uses. A name met twice keeps the
                // path inserted last.
                found.insert(QFileInfo(path).completeBaseName(), path);
            }
        }
        return found;
    }();
    return files;
}

} // namespace

// value() gives an empty string for an unknown symbol and adds nothing to the table.
QString Symbols::iconName(const QString& symbol) {
    return table().value(symbol);
}

// Empty in two cases: the symbol is not in the table, or the theme has no file for its icon. The
// first case returns before the theme is ever scanned.
QString Symbols::iconFile(const QString& symbol) {
    const QString name = iconName(symbol);
    return name.isEmpty() ? QString() : themeFiles().value(name);
}

// The order is that of a hash and may differ between runs, so sort the list where order matters.
QStringList Symbols::names() {
    return table().keys();
}
