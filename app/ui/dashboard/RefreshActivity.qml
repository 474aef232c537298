pragma Singleton
import Hourward.Model
import QtQuick

// Whether the views show a refresh as under way ("Checking…", its buttons off). Only a refresh
// that has lasted a moment shows: most end within milliseconds, and showing those would redraw
// the window twice for every refresh, every 30 seconds, for a change nobody sees. A refresh asked
// for meanwhile is one the model ignores, so the buttons may stay on until then.
QtObject {
    readonly property bool shown: AppModel.isRefreshing && delay.passed

    // Made on first use, perhaps during a refresh.
    Component.onCompleted: if (AppModel.isRefreshing) delay.start()

    readonly property Timer delay: Timer {
        property bool passed: false

        // How long a refresh runs unseen.
        interval: 400
        onTriggered: passed = true
    }
    readonly property Connections refreshes: Connections {
        target: AppModel

        function onIsRefreshingChanged() {
            delay.passed = false;
            if (AppModel.isRefreshing)
                delay.restart();
            else
                delay.stop();
        }
    }
}
