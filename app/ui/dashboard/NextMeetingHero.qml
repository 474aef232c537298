import Hourward.Dashboard
import Hourward.Model
import Hourward.Ui
import QtQuick
import QtQuick.Layouts

// The next meeting that will take over the screen: how long until its alert, what and when, and
// its actions. A delegate of the agenda's one-row hero list.
Card {
    id: hero

    required property var model
    required property string title
    required property real start
    required property real end
    required property string joinURL
    required property bool scheduled
    property real now
    // Inside the phone's quiet hours only the screen is alerted.
    readonly property bool phoneQuiet: {
        AppModel.phoneQuietFrom;
        AppModel.phoneQuietUntil;
        return AppModel.phoneQuietAt(hero.start);
    }

    padding: 22
    Accessible.role: Accessible.Grouping
    Accessible.name: "Next alert: " + title

    ColumnLayout {
        width: hero.availableWidth
        spacing: 12

        RowLayout {
            Layout.fillWidth: true

            Eyebrow {
                text: "Next alert"
                tint: Palette.accent
            }
            Item {
                Layout.fillWidth: true
            }
            StatusPill {
                objectName: "countdown"
                // Counts down to the screen alert, the chosen lead before the meeting.
                text: MeetingFormat.countdown(hero.start - AppModel.alertLeadSeconds, hero.now)
                systemImage: "bell"
                tone: Tone.Accent
            }
        }
        Text {
            objectName: "heroTitle"
            Layout.fillWidth: true
            text: hero.title
            color: Palette.ink
            font: Typeface.hero
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            text: AgendaText.startAndLength(hero.start, hero.end)
            color: Palette.inkSecondary
            font.family: Typeface.sans
            font.pixelSize: Typeface.bodySize
            wrapMode: Text.Wrap
        }
        Flow {
            Layout.fillWidth: true
            spacing: 16

            Repeater {
                // The phone's next time still to come, and only while a phone can be alerted; inside
                // the phone's quiet hours only the screen is.
                model: {
                    const times = [{ symbol: "macwindow", text: "Screen " + AgendaText.timeOfDay(hero.start - AppModel.alertLeadSeconds) }];
                    const phone = [600, 120].map(before => hero.start - before).find(at => at > hero.now);
                    if (AppModel.phoneAlertsOn && hero.phoneQuiet)
                        times.push({ symbol: "iphone", text: "Phone quiet" });
                    else if (AppModel.phoneAlertsOn && phone !== undefined)
                        times.push({ symbol: "iphone", text: "Phone " + AgendaText.timeOfDay(phone) });
                    return times;
                }

                Row {
                    required property var modelData

                    height: 28
                    spacing: 6

                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: parent.modelData.symbol
                        color: Palette.inkSecondary
                        size: 13
                        Accessible.ignored: true
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.modelData.text
                        color: Palette.ink
                        font.family: Typeface.sans
                        font.pixelSize: Typeface.captionSize
                        font.weight: Font.Medium
                    }
                }
            }
            MeetingActions {
                meetingId: hero.model.id
                meetingTitle: hero.title
                joinURL: hero.joinURL
                start: hero.start
                scheduled: hero.scheduled
                now: hero.now
            }
        }
    }
}
