/*
 * Builds the tray menu as a plain list of entries from the status, the meetings and the pause
 * state it is given, and translates texts and action names for use over D-Bus. The functions keep
 * no changing state, so the same arguments give the same menu. Texts follow the rule that "&"
 * marks a shortcut: labels escape it when they are made, and the D-Bus form is derived from that
 * escaped text.
 */
#include "app/shell/menu_content.h"
#include "core/clock_text.h"

#include "app/ui/alert_choice_text.h"

#include <QDateTime>
#include <QHash>

namespace MenuContent {

namespace {

// Menus read "&" as the mark of a keyboard shortcut; texts from calendars show it as it is.
Entry label(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return {Entry::Kind::label, shown, Command::none, QString()};
}

Entry separator() {
    return {Entry::Kind::separator, QString(), Command::none, QString()};
}

// Unlike label(), this takes the text as it is, so an "&" in it would act as a shortcut mark.
Entry command(const QString& text, Command what, const QString& submenu = QString()) {
    return {Entry::Kind::command, text, what, submenu};
}

// Shared by the three longer pauses, so that they name exactly the same submenu.
const QString kPauseLonger = QStringLiteral("Pause screen alerts longer");

} // namespace

// Quitting and pausing have no name here; those and unknown names give Command::none.
Command commandForBusAction(const QString& name) {
    static const QHash<QString, Command> served{
        {QStringLiteral("open"), Command::openWindow},
        {QStringLiteral("preview-alert"), Command::previewAlert},
        {QStringLiteral("refresh"), Command::refresh},
        {QStringLiteral("resume-alerts"), Command::resumeAlerts},
        {QStringLiteral("check-for-updates"), Command::checkForUpdates},
    };
    return served.value(name, Command::none);
}

// The result follows the D-Bus menu convention, where "_" is the shortcut mark and "__" shows one
// underscore. The first "&&" stays doubled and later ones become single: "A && B && C_d" gives "A
// && B & C__d", and "&Open" gives "Open".
QString forDBusMenu(const QString& menuText) {
    QString exported;
    bool ampersandSeen = false;
    for (qsizetype i = 0; i < menuText.size(); ++i) {
        const QChar c = menuText.at(i);
        if (c == u'&') {
            // "&&" is one "&" shown; a lone "&" marks a shortcut and shows nothing itself.
            if (i + 1 >= menuText.size() || menuText.at(i + 1) != u'&')
                continue;
            // Steps over the second half of the pair, which would otherwise be looked at again. In
            // "&&&" the first two form a pair and the third is dropped as a lone mark.
            ++i;
            exported += ampersandSeen ? QStringLiteral("&") : QStringLiteral("&&");
            ampersandSeen = true;
        } else if (c == u'_') {
            exported += QStringLiteral("__");
        } else {
            exported += c;
        }
    }
    return exported;
}

// Takes the first match in list order, so the list must be sorted by start for this to be the
// earliest. With now at 100, starts of 90, 100 and 200 give the one at 100: a meeting already
// under way is passed over.
std::optional<Meeting> nextMeeting(const QList<Meeting>& scheduled, double now) {
    for (const Meeting& meeting : scheduled) {
        if (meeting.start >= now)
            return meeting;
    }
    return std::nullopt;
}

// A keyring message, when there is one, replaces the usual status.
QString statusLine(const QString& status, const QString& keyringStatus) {
    return keyringStatus.isEmpty() ? status : keyringStatus;
}

QList<Entry> entries(const QString& status, const QList<Meeting>& scheduled, bool paused,
                     double now, const QLocale& locale, const QTimeZone& zone,
                     std::optional<double> pausedUntil) {
    QList<Entry> menu{label(status)};
    // Without a coming meeting both the title and the time are left out, and the status is
    // followed directly by the separator.
    if (const std::optional<Meeting> next = nextMeeting(scheduled, now)) {
        menu.append(label(QStringLiteral("Next: ") + next->title));
        // Rounded to the nearest millisecond, and shown in the zone passed in, not the system's
        // own.
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(qRound64(next->start * 1000), zone);
        menu.append(label(ClockText::timeOfDay(start.time(), locale)));
    }
    menu.append(separator());
    menu.append(command(QStringLiteral("Open Hourward"), Command::openWindow));
    menu.append(command(QStringLiteral("Preview screen alert"), Command::previewAlert));
    menu.append(command(QStringLiteral("Check for updates…"), Command::checkForUpdates));
    menu.append(command(QStringLiteral("Refresh calendars"), Command::refresh));
    if (paused) {
        // A pause without an end time shows just the resume command; an end time given while not
        // paused is ignored.
        if (pausedUntil)
            menu.append(label(AlertChoiceText::pausedLine(*pausedUntil, now, locale, zone)));
        menu.append(command(QStringLiteral("Resume screen alerts"), Command::resumeAlerts));
    } else {
        menu.append(
            command(QStringLiteral("Pause screen alerts for 5 minutes"), Command::pauseAlerts));
        menu.append(command(QStringLiteral("For 1 hour"), Command::pauseForAnHour, kPauseLonger));
        menu.append(
            command(QStringLiteral("Until tomorrow"), Command::pauseUntilTomorrow, kPauseLonger));
        menu.append(
            command(QStringLiteral("Until I resume"), Command::pauseUntilResumed, kPauseLonger));
    }
    menu.append(separator());
    menu.append(command(QStringLiteral("Quit Hourward"), Command::quit));
    return menu;
}

} // namespace MenuContent
