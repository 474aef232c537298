/*
 * Checks the tray menu as plain data, without showing a window. A test passes
 * MenuContent::entries() a status line, meetings, a paused flag and a fixed time, then compares
 * the returned list by text, kind, command or submenu name. Locale and time zone are fixed
 * wherever clock times are compared, so the results do not depend on the machine. Two further
 * tests take text and action names on their way to and from the bus, through forDBusMenu() and
 * commandForBusAction().
 */
#include "app/shell/menu_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using MenuContent::Command;
using MenuContent::Entry;

constexpr double kNow = 1'800'000'000; // 2027-01-15 08:00:00 UTC

// The title fills the first two fields, and the meeting ends 1800 seconds, half an hour, after it
// starts. Only title and start vary between the cases.
Meeting meetingAt(const QString& title, double start) {
    return Meeting{title,
                   title,
                   start,
                   start + 1800,
                   QStringLiteral("Work"),
                   QStringLiteral("https://zoom.us/j/1"),
                   QStringLiteral("mac"),
                   false,
                   false};
}

// Flattens the menu into one list so that a single comparison covers both wording and order. A
// separator becomes "---", and an entry of a submenu appears in its place like any other, so kind,
// command and submenu need checks of their own.
QStringList texts(const QList<Entry>& entries) {
    QStringList all;
    for (const Entry& entry : entries)
        all.append(entry.kind == Entry::Kind::separator ? QStringLiteral("---") : entry.text);
    return all;
}

// The part of the menu that stays the same while alerts are not paused, beginning with the
// separator below the status and meeting lines. The three longer pauses stand here without their
// submenu's name, because texts() drops it.
const QStringList kCommands{"---",
                            "Open Hourward",
                            "Preview screen alert",
                            "Check for updates…",
                            "Refresh calendars",
                            "Pause screen alerts for 5 minutes",
                            "For 1 hour",
                            "Until tomorrow",
                            "Until I resume",
                            "---",
                            "Quit Hourward"};

TEST(MenuContentTest, NextMeetingLineAndPauseLabel) {
    struct Case {
        const char* name;
        QList<Meeting> scheduled;
        bool paused;
        // The lines expected above kCommands; each must also be a label.
        QStringList top;
    };
    // A meeting counts as next while its start is not before now: kNow - 1 is passed over, kNow
    // itself is taken. The later one starts at kNow + 5400, an hour and a half after 8:00, hence
    // "9:30 AM".
    const Case cases[] = {
        {"nothing scheduled: status, then the separator", {}, false, {"Watching"}},
        {"only past meetings", {meetingAt("Standup", kNow - 600)}, false, {"Watching"}},
        {"one that started a second ago is skipped",
         {meetingAt("Standup", kNow - 1), meetingAt("Review", kNow + 5400)},
         false,
         {"Watching", "Next: Review", "9:30 AM"}},
        {"one starting this very second is still next",
         {meetingAt("Standup", kNow), meetingAt("Review", kNow + 5400)},
         false,
         {"Watching", "Next: Standup", "8:00 AM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Entry> menu = MenuContent::entries(
            QStringLiteral("Watching"), c.scheduled, c.paused, kNow,
            QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
        EXPECT_EQ(texts(menu), c.top + kCommands);
        for (qsizetype i = 0; i < c.top.size(); ++i)
            EXPECT_EQ(menu.at(i).kind, Entry::Kind::label) << "line " << i << " is not a command";
    }
}

TEST(MenuContentTest, AnAmpersandInATitleIsShownNotTakenForAShortcut) {
    // Both the status and the title are escaped by doubling every ampersand. The title holds four
    // of them, so the expected line holds eight, and the pair in "&&" becomes four.
    const QList<Entry> menu = MenuContent::entries(
        QStringLiteral("1 meeting & 1 call"), {meetingAt("R&D && Ops &", kNow + 60)}, false, kNow,
        QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc());
    EXPECT_EQ(menu.at(0).text, QStringLiteral("1 meeting && 1 call"));
    EXPECT_EQ(menu.at(1).text, QStringLiteral("Next: R&&D &&&& Ops &&"));
}

// What Qt hands a StatusNotifierItem host must show what the menu shows: Qt turns the first lone
// "&" into DBusMenu's "_" and leaves the rest, and the host takes "_x" as a shortcut and "__" as
// "_".
TEST(MenuContentTest, ExportedOverDBusMenuATextShowsAsInTheMenu) {
    // In "A&&B&&C_" the first pair stays double, the second shrinks to one ampersand and the
    // underscore is doubled. A lone ampersand disappears, wherever it stands.
    const struct {
        const char* menuText;
        const char* exported;
    } cases[] = {
        {"Open Hourward", "Open Hourward"},
        {"Next: team_sync", "Next: team__sync"},
        {"Next: R&&D", "Next: R&&D"},
        {"Next: A&&B&&C_", "Next: A&&B&C__"},
        {"a_b&&c", "a__b&&c"},
        {"&Quit", "Quit"},
        {"ends with &", "ends with "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuContent::forDBusMenu(QString::fromUtf8(c.menuText)),
                  QString::fromUtf8(c.exported))
            << c.menuText;
}

TEST(MenuContentTest, TheBusServesOnlyCommandsThatCannotSilenceReminders) {
    // Names are matched exactly, so "Open" with a capital gives none just as the empty name does.
    // Pausing and quitting exist as menu commands but yield none when asked for over the bus.
    const std::pair<const char*, Command> cases[] = {
        {"open", Command::openWindow},
        {"preview-alert", Command::previewAlert},
        {"refresh", Command::refresh},
        {"resume-alerts", Command::resumeAlerts},
        {"check-for-updates", Command::checkForUpdates},
        {"pause-alerts", Command::none},
        {"quit", Command::none},
        {"Open", Command::none},
        {"", Command::none},
    };
    for (const auto& [name, command] : cases)
        EXPECT_EQ(MenuContent::commandForBusAction(QString::fromLatin1(name)), command) << name;
}

TEST(MenuContentTest, PausedOffersResumeWhateverTheClockSays) {
    // An expired pause still shows "Resume": clearing it is the alert cycle's business.
    const QList<Entry> menu = MenuContent::entries(QStringLiteral("Paused"), {}, true, kNow);
    const Entry resume{Entry::Kind::command, QStringLiteral("Resume screen alerts"),
                       Command::resumeAlerts};
    EXPECT_TRUE(menu.contains(resume));
    // Counts the five-minute command alone; the longer pauses carry commands of their own.
    EXPECT_EQ(std::count_if(menu.begin(), menu.end(),
                            [](const Entry& e) { return e.command == Command::pauseAlerts; }),
              0);
}

// The longer pauses sit in a submenu below the five-minute one; a pause says until when.
TEST(MenuContentTest, PauseChoicesAndTheirEnd) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QList<Entry> running = MenuContent::entries(QStringLiteral("Watching"), {}, false, kNow,
                                                      english, QTimeZone::utc());
    QList<std::pair<QString, Command>> longer;
    for (const Entry& entry : running) {
        // The list is flat: an entry belongs to a submenu when it names one, and the order in the
        // list is the order shown.
        if (!entry.submenu.isEmpty()) {
            EXPECT_EQ(entry.submenu, QStringLiteral("Pause screen alerts longer"));
            longer.append({entry.text, entry.command});
        }
    }
    EXPECT_EQ(longer, (QList<std::pair<QString, Command>>{
                          {QStringLiteral("For 1 hour"), Command::pauseForAnHour},
                          {QStringLiteral("Until tomorrow"), Command::pauseUntilTomorrow},
                          {QStringLiteral("Until I resume"), Command::pauseUntilResumed}}));

    // The day is judged by the calendar, not by 24-hour spans: 22 hours after Friday 8:00 is 6:00
    // on Saturday, so "tomorrow". Three days on is named by its weekday, Monday. The last value is
    // so far ahead that no end is shown.
    const struct {
        double until;
        const char* line;
    } cases[] = {
        {kNow + 3600, "Screen alerts paused until 9:00 AM"},
        {kNow + 22 * 3600, "Screen alerts paused until tomorrow, 6:00 AM"},
        {kNow + 3 * 86400, "Screen alerts paused until Monday, 8:00 AM"},
        {253402300799, "Screen alerts paused until you resume"},
    };
    for (const auto& c : cases) {
        const QList<Entry> menu = MenuContent::entries(QStringLiteral("Paused"), {}, true, kNow,
                                                       english, QTimeZone::utc(), c.until);
        const QStringList shown = texts(menu);
        const qsizetype resume = shown.indexOf(QStringLiteral("Resume screen alerts"));
        // indexOf() gives -1 when the entry is missing, and 0 would leave no line above it. Both
        // must stop the test before resume - 1 is used as an index.
        ASSERT_GT(resume, 0) << c.line;
        EXPECT_EQ(shown.at(resume - 1), QString::fromUtf8(c.line));
        EXPECT_EQ(menu.at(resume - 1).kind, Entry::Kind::label);
    }
}

} // namespace
