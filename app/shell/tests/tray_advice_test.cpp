#include "app/shell/tray_advice.h"

#include <gtest/gtest.h>

namespace {

// The no-tray line names what brings the tray on the desktop in use, however the session lists it.
TEST(TrayAdvice, NamesWhatToDoOnTheDesktopInUse) {
    const struct {
        const char* desktop;
        const char* names;
    } rows[] = {
        {"GNOME", "gnome-shell-extension-appindicator"},
        {"ubuntu:GNOME", "gnome-shell-extension-appindicator"},
        {"KDE", "System Tray widget"},
        {"sway", "a bar with a tray"},
        {"", "open Hourward from your applications"},
        {"XFCE", "open Hourward from your applications"},
    };
    for (const auto& row : rows) {
        const QString line = TrayAdvice::noTrayLine(QString::fromUtf8(row.desktop));
        EXPECT_TRUE(line.startsWith(QStringLiteral("No system tray on this desktop. ")))
            << row.desktop;
        EXPECT_TRUE(line.contains(QString::fromUtf8(row.names)))
            << row.desktop << ": " << line.toStdString();
    }
}

} // namespace
