import Hourward.Alert
import Hourward.Ui
import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import QtQuick.Templates as T

// The full-screen alert: the meeting, a dial counting down to its start, and the ways out. Drawn
// dark on `night` whatever the desktop's appearance.
TakeoverItem {
    id: view

    required property TakeoverEnvironment environment

    readonly property bool reduceMotion: environment.reduceMotion
    // Whether the backdrop glow breathes; it starts once the view is up and motion is allowed.
    property bool glow: false
    // Refreshed once a second; every text and the dial follow from it.
    property real now: environment.now()
    readonly property real seconds: TakeoverText.secondsUntil(event.start, now)
    readonly property url joinLink: environment.safeJoinURL(event.joinURL)
    readonly property bool hasJoinLink: joinLink.toString().length > 0
    readonly property real dialSize: TakeoverText.dialSize(height)
    // The snooze lengths besides the 30-second button are shown.
    property bool snoozeMenuOpen: false

    function paper(opacity) {
        return Qt.rgba(Palette.paper.r, Palette.paper.g, Palette.paper.b, opacity);
    }

    // Keys typed just before the alert appeared are dropped by the panel holding the view
    // (InputGuard), timed from the moment the panel reached the screen.
    focus: true
    // Return is "I'm ready", J joins, S snoozes, as the line under the buttons says.
    Keys.onPressed: event => {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return;
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true;
            ready.clicked();
        } else if (event.key === Qt.Key_J && view.hasJoinLink) {
            event.accepted = true;
            join.clicked();
        } else if (event.key === Qt.Key_S) {
            event.accepted = true;
            snooze.clicked();
        }
    }

    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: view.now = view.environment.now()
    }
    Component.onCompleted: glow = !reduceMotion

    // The backdrop: a warm glow breathing behind faint concentric rings.
    Item {
        id: backdrop

        anchors.fill: parent
        clip: true
        Accessible.ignored: true

        Rectangle {
            anchors.fill: parent
            color: Palette.night
        }
        // Larger than any display it glows on, so that breathing never shows its edges.
        Shape {
            id: halo

            readonly property real side: 2 * 720 + 160

            anchors.centerIn: parent
            width: side
            height: side
            antialiasing: true
            scale: 0.92

            SequentialAnimation on scale {
                running: view.glow
                loops: Animation.Infinite
                NumberAnimation { from: 0.92; to: 1.08; duration: 2400; easing.type: Easing.InOutSine }
                NumberAnimation { from: 1.08; to: 0.92; duration: 2400; easing.type: Easing.InOutSine }
            }

            ShapePath {
                strokeColor: "transparent"
                fillGradient: RadialGradient {
                    centerX: halo.side / 2; centerY: halo.side / 2; centerRadius: 720
                    focalX: halo.side / 2; focalY: halo.side / 2; focalRadius: 10
                    GradientStop { position: 0; color: Qt.rgba(Palette.ember.r, Palette.ember.g, Palette.ember.b, 0.26) }
                    GradientStop { position: 1; color: Qt.rgba(Palette.ember.r, Palette.ember.g, Palette.ember.b, 0) }
                }
                startX: 0; startY: 0
                PathLine { x: halo.side; y: 0 }
                PathLine { x: halo.side; y: halo.side }
                PathLine { x: 0; y: halo.side }
                PathLine { x: 0; y: 0 }
            }
        }
        Repeater {
            model: 5

            Rectangle {
                required property int index

                anchors.centerIn: parent
                width: (index + 1) * 280
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 1
                border.color: view.paper(0.04)
                antialiasing: true
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        Row {
            id: brand

            objectName: "brand"

            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: view.height < 700 ? 20 : 36
            spacing: 10
            Accessible.role: Accessible.StaticText
            Accessible.name: "Hourward meeting alert"

            BrandMark {
                anchors.verticalCenter: parent.verticalCenter
                size: 26
                tint: Palette.accentDark
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "HOURWARD"
                font.family: Typeface.sans
                font.pixelSize: 13
                font.weight: Font.DemiBold
                font.letterSpacing: 4
                color: view.paper(0.7)
                Accessible.ignored: true
            }
        }

        Item {
            Layout.fillHeight: true
        }

        // The details at their natural height when they fit, otherwise scrolling.
        Flickable {
            id: detailsArea

            objectName: "detailsArea"
            readonly property bool scrolls: contentHeight > height + 0.5

            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: details.implicitHeight
            Layout.maximumHeight: details.implicitHeight
            Layout.leftMargin: 36
            Layout.rightMargin: 36
            contentWidth: width
            contentHeight: details.implicitHeight
            interactive: scrolls
            clip: scrolls
            boundsBehavior: Flickable.StopAtBounds

            T.ScrollBar.vertical: T.ScrollBar {
                id: scrollBar

                policy: detailsArea.scrolls ? T.ScrollBar.AlwaysOn : T.ScrollBar.AlwaysOff
                visible: detailsArea.scrolls
                padding: 2
                implicitWidth: 10
                contentItem: Rectangle {
                    implicitWidth: 6
                    radius: 3
                    color: view.paper(scrollBar.pressed ? 0.5 : 0.3)
                }
            }

            ColumnLayout {
                id: details

                width: Math.min(detailsArea.width, 1040)
                x: (detailsArea.width - width) / 2
                spacing: 22

                Text {
                    objectName: "headline"
                    Layout.alignment: Qt.AlignHCenter
                    text: TakeoverText.headline(view.seconds)
                    font.family: Typeface.sans
                    font.pixelSize: 26
                    font.weight: Font.Medium
                    color: view.paper(0.72)
                }

                // The dial keeps its exact size: layouts round implicit sizes up to whole pixels.
                Item {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: view.dialSize
                    implicitHeight: view.dialSize

                    Item {
                        id: dial

                        objectName: "dial"
                        readonly property real progress: TakeoverText.progress(view.seconds)
                        property real shownProgress: progress

                        anchors.centerIn: parent
                        width: view.dialSize
                        height: view.dialSize
                        Accessible.role: Accessible.StaticText
                        Accessible.name: TakeoverText.dialLabel(view.seconds)

                        Behavior on shownProgress {
                            enabled: !view.reduceMotion
                            NumberAnimation { duration: 1000; easing.type: Easing.Linear }
                        }

                        Shape {
                            anchors.fill: parent
                            antialiasing: true
                            Accessible.ignored: true

                            ShapePath {
                                strokeColor: view.paper(0.08)
                                strokeWidth: 10
                                fillColor: "transparent"
                                capStyle: ShapePath.FlatCap
                                PathAngleArc {
                                    centerX: dial.width / 2; centerY: dial.height / 2
                                    radiusX: (dial.width - 10) / 2; radiusY: (dial.height - 10) / 2
                                    startAngle: 0; sweepAngle: 360
                                }
                            }
                            ShapePath {
                                // A zero-length arc with round ends would still draw a dot.
                                strokeColor: dial.shownProgress > 0.0005 ? Palette.ember : "transparent"
                                strokeWidth: 10
                                fillColor: "transparent"
                                capStyle: ShapePath.RoundCap
                                PathAngleArc {
                                    centerX: dial.width / 2; centerY: dial.height / 2
                                    radiusX: (dial.width - 10) / 2; radiusY: (dial.height - 10) / 2
                                    startAngle: -90; sweepAngle: 360 * dial.shownProgress
                                }
                            }
                        }

                        Column {
                            anchors.centerIn: parent
                            spacing: 2
                            Accessible.ignored: true

                            CountdownClock {
                                objectName: "clock"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: TakeoverText.clock(view.seconds)
                                font.family: Typeface.sansDisplay
                                font.pixelSize: Math.round(0.3 * view.dialSize)
                                font.weight: Font.Bold
                                color: Palette.paper
                                animated: !view.reduceMotion
                            }
                            Text {
                                objectName: "caption"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: TakeoverText.caption(view.seconds)
                                font.family: Typeface.sans
                                font.pixelSize: 15
                                font.weight: Font.Medium
                                color: view.paper(0.55)
                            }
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    Text {
                        id: title

                        objectName: "title"
                        Layout.fillWidth: true
                        text: view.event.title
                        font.family: Typeface.serif
                        font.weight: Font.DemiBold
                        font.pixelSize: TakeoverText.fittedSize(text, Typeface.serif, Font.DemiBold, width, 44, 0.6, 3)
                        color: Palette.paper
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "when"
                        Layout.fillWidth: true
                        text: MeetingFormat.timeRange(view.event.start, view.event.end)
                              + "  \u00b7  " + view.event.calendar
                        font.family: Typeface.sans
                        font.pixelSize: Typeface.title3Size
                        color: view.paper(0.62)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }

        AdaptiveStack {
            id: actions

            objectName: "actions"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            spacing: 14
            alignment: Qt.AlignHCenter
            // Stacked on a narrow display, the buttons line up as one block of equal widths.
            columnFill: true

            TakeoverButton {
                id: join

                objectName: "join"
                visible: view.hasJoinLink
                text: "Join meeting"
                systemImage: "video.fill"
                kind: TakeoverButtonStyle.Primary
                // The alert stays up when the system refuses the link.
                onClicked: {
                    if (view.environment.openJoinURL(view.event.joinURL))
                        view.acknowledge();
                }
            }
            TakeoverButton {
                id: ready

                objectName: "ready"
                text: "I\u2019m ready"
                systemImage: "checkmark"
                kind: view.hasJoinLink ? TakeoverButtonStyle.Secondary : TakeoverButtonStyle.Primary
                onClicked: view.acknowledge()
            }
            TakeoverButton {
                id: snooze

                objectName: "snooze"
                text: "Remind me in 30 seconds"
                systemImage: "clock.arrow.circlepath"
                kind: TakeoverButtonStyle.Quiet
                onClicked: view.snooze()
            }
            TakeoverButton {
                id: moreTimes

                objectName: "snoozeMenu"
                text: view.snoozeMenuOpen ? "Fewer choices" : "Other times\u2026"
                kind: TakeoverButtonStyle.Quiet
                Accessible.description: "Snooze for another length of time"
                onClicked: {
                    view.snoozeMenuOpen = !view.snoozeMenuOpen;
                    if (view.snoozeMenuOpen)
                        snoozeOneMinute.forceActiveFocus(Qt.TabFocusReason);
                }
            }
        }

        // The other snooze lengths, one row under the actions while asked for.
        Row {
            objectName: "snoozeChoices"
            Layout.alignment: Qt.AlignHCenter
            visible: view.snoozeMenuOpen
            spacing: 10

            TakeoverButton {
                id: snoozeOneMinute

                objectName: "snooze1m"
                text: "1 minute"
                kind: TakeoverButtonStyle.Quiet
                onClicked: view.snoozeFor("1m")
            }
            TakeoverButton {
                objectName: "snooze5m"
                text: "5 minutes"
                kind: TakeoverButtonStyle.Quiet
                onClicked: view.snoozeFor("5m")
            }
            TakeoverButton {
                objectName: "snoozeStart"
                // Nearer than that, the 30-second snooze already ends at the start.
                visible: view.seconds > 30
                text: "When it starts"
                kind: TakeoverButtonStyle.Quiet
                onClicked: view.snoozeFor("start")
            }
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Acknowledge or snooze to continue."
            font.family: Typeface.sans
            font.pixelSize: Typeface.calloutSize
            color: view.paper(0.55)
        }
        Text {
            objectName: "keyHints"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            Layout.bottomMargin: 24
            text: view.hasJoinLink ? "Return: I\u2019m ready \u00b7 J: join \u00b7 S: snooze"
                                   : "Return: I\u2019m ready \u00b7 S: snooze"
            font.family: Typeface.sans
            font.pixelSize: Typeface.captionSize
            color: view.paper(0.45)
        }
    }
}
