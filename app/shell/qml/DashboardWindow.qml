import QtQuick
import QtQuick.Window
import Hourward.Dashboard
import Hourward.Ui

// The main window, identified as "dashboard": the dashboard over the whole of it.
Window {
    id: window

    // The update manager for the settings screen; null without an updater.
    required property var updates
    // No tray host on the session bus: the dashboard says what to install.
    required property bool trayMissing
    // What brings the tray on this desktop.
    required property string trayAdvice

    title: "Hourward"
    width: 1100
    height: 780
    minimumWidth: 820
    minimumHeight: 540
    color: Palette.canvas

    Dashboard {
        anchors.fill: parent
        updates: window.updates
        shown: window.visible && window.visibility !== Window.Minimized
        trayMissing: window.trayMissing
        trayAdvice: window.trayAdvice
    }
}
