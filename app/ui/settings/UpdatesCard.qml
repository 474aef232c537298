import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// The installed version, a check now, and the two automatic-update choices of the update manager.
SettingsGroup {
    id: card

    // The update manager, or a stand-in with the same members.
    required property QtObject updater

    title: "Updates"
    systemImage: "arrow.down.circle"
    summary: "Keep Hourward current. An update waits until no meeting alert is on screen."

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            spacing: 2
            Accessible.role: Accessible.StaticText
            Accessible.name: "Installed version, " + (card.updater?.versionDescription ?? "")

            Text {
                text: "Installed version"
                color: Palette.inkSecondary
                font.family: Typeface.sans
                font.pixelSize: Typeface.captionSize
                Accessible.ignored: true
            }
            Text {
                objectName: "versionDescription"
                text: card.updater?.versionDescription ?? ""
                color: Palette.ink
                font.family: Typeface.sans
                font.pixelSize: Typeface.bodySize
                font.weight: Font.Medium
                Accessible.ignored: true
            }
        }
        Item {
            Layout.fillWidth: true
        }
        SettingsButton {
            objectName: "checkButton"
            text: "Check for Updates"
            systemImage: "arrow.triangle.2.circlepath"
            enabled: card.updater?.canCheckForUpdates ?? false
            onClicked: card.updater?.checkForUpdates()
        }
    }
    // A check that cannot start says why.
    Footnote {
        objectName: "whyNoCheck"
        Layout.fillWidth: true
        visible: !(card.updater?.canCheckForUpdates ?? false)
        text: card.updater?.whyNoCheck
              ?? ((card.updater?.checkStatus ?? "") !== ""
                  ? "A check or an installation is under way."
                  : "Updates come through PackageKit, which is not running on this computer.")
    }
    // What the last check the user started came to, with "Install" once it found an update.
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        visible: (card.updater?.checkStatus ?? "") !== ""

        Text {
            objectName: "checkStatus"
            Layout.fillWidth: true
            text: card.updater?.checkStatus ?? ""
            color: Palette.inkSecondary
            font.family: Typeface.sans
            font.pixelSize: Typeface.captionSize
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        SettingsButton {
            objectName: "installButton"
            text: "Install"
            systemImage: "arrow.down.circle"
            visible: (card.updater?.availableVersion ?? "") !== ""
            onClicked: card.updater?.installUpdate()
        }
    }
    SwitchRow {
        objectName: "checksSwitch"
        Layout.fillWidth: true
        title: "Check for updates automatically"
        isOn: card.updater?.automaticallyChecks ?? false
        onToggled: on => {
            if (card.updater)
                card.updater.automaticallyChecks = on;
        }
    }
    SwitchRow {
        objectName: "downloadsSwitch"
        Layout.fillWidth: true
        title: "Download and install updates automatically"
        detail: "Installation waits until no meeting alert is showing."
        enabled: card.updater?.automaticallyChecks ?? false
        opacity: enabled ? 1 : 0.45
        isOn: card.updater?.automaticallyDownloads ?? false
        onToggled: on => {
            if (card.updater)
                card.updater.automaticallyDownloads = on;
        }
    }
}
