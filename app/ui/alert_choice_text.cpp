/*
 * Puts the alert's lead times and pause ends into words and builds the menus that offer them. The
 * functions of the AlertChoiceText namespace hold the wording, and the AlertChoiceTexts object
 * passes QML calls on to them. Each menu entry pairs the text shown with the value that stands for
 * the choice.
 */
#include "app/ui/alert_choice_text.h"

#include "app/ui/meeting_format.h"
#include "core/pause_choice.h"

#include <QDateTime>
#include <QVariantMap>

#include <cmath>

namespace {

QDateTime at(double time, const QTimeZone& zone) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(time)) * 1000, zone);
}

QVariantMap choice(const QString& text, const QVariant& value) {
    return {{QStringLiteral("text"), text}, {QStringLiteral("value"), value}};
}

} // namespace

// Whole minutes only: 180 gives 3, and 90 is cut to 1.
QString AlertChoiceText::leadBefore(int leadSeconds) {
    return MeetingFormat::plural(leadSeconds / 60, QStringLiteral("minute")) +
           QStringLiteral(" before");
}

QString AlertChoiceText::fullScreenLine(int leadSeconds) {
    return QStringLiteral("Full screen · ") + leadBefore(leadSeconds);
}

QString AlertChoiceText::pauseEnd(double pausedUntil, double now, const QLocale& locale,
                                  const QTimeZone& zone) {
    // Tested first, because an indefinite pause has no date or time to show.
    if (PauseChoices::isIndefinite(pausedUntil))
        return QStringLiteral("until you resume");
    const QDateTime end = at(pausedUntil, zone);
    const QDate today = at(now, zone).date();
    const QString time = locale.toString(end.time(), QLocale::ShortFormat);
    // Counts calendar days in `zone`, not spans of 24 hours: at 23:30, a pause ending at 00:15 is
    // already "tomorrow". An end on an earlier day gives a negative count and is shown as a time
    // alone.
    const qint64 days = today.daysTo(end.date());
    if (days <= 0)
        return QStringLiteral("until ") + time;
    if (days == 1)
        return QStringLiteral("until tomorrow, ") + time;
    // Stops at six days, because the seventh has the same weekday name as today.
    if (days < 7)
        return QStringLiteral("until ") + locale.dayName(end.date().dayOfWeek()) +
               QStringLiteral(", ") + time;
    return QStringLiteral("until ") + locale.toString(end.date(), QLocale::ShortFormat) +
           QStringLiteral(", ") + time;
}

QString AlertChoiceText::screenAlertsSummary(int leadSeconds) {
    // The lead opens the sentence here, so one minute is spelled out; 180 gives "3 minutes before
    // every meeting".
    const QString before =
        leadSeconds == 60 ? QStringLiteral("One minute before") : leadBefore(leadSeconds);
    return before + QStringLiteral(" every meeting in your alert schedule, Hourward fills every "
                                   "display until you respond. Snoozing brings it back after 30 "
                                   "seconds.");
}

QString AlertChoiceText::pausedLine(double pausedUntil, double now, const QLocale& locale,
                                    const QTimeZone& zone) {
    return QStringLiteral("Screen alerts paused ") + pauseEnd(pausedUntil, now, locale, zone);
}

QString AlertChoiceTexts::leadBefore(int leadSeconds) const {
    return AlertChoiceText::leadBefore(leadSeconds);
}

QString AlertChoiceTexts::fullScreenLine(int leadSeconds) const {
    return AlertChoiceText::fullScreenLine(leadSeconds);
}

// Leaves locale and zone to their defaults, so QML gets the default locale and the system's time
// zone.
QString AlertChoiceTexts::pausedLine(double pausedUntil, double now) const {
    return AlertChoiceText::pausedLine(pausedUntil, now);
}

QVariantList AlertChoiceTexts::leadChoices() const {
    QVariantList choices;
    for (const int seconds : {60, 120, 180, 300, 600})
        choices.append(choice(AlertChoiceText::leadBefore(seconds), seconds));
    return choices;
}

QString AlertChoiceTexts::screenAlertsSummary(int leadSeconds) const {
    return AlertChoiceText::screenAlertsSummary(leadSeconds);
}

// The values are minutes, unlike the seconds of leadChoices(); only the text needs the conversion,
// so 5 is worded from 300 and stored as 5.
QVariantList AlertChoiceTexts::headsUpChoices() const {
    QVariantList choices;
    for (const int minutes : {2, 5, 10, 15})
        choices.append(choice(AlertChoiceText::leadBefore(minutes * 60), minutes));
    return choices;
}

QVariantList AlertChoiceTexts::soundChoices() const {
    return {choice(QStringLiteral("Message"), QStringLiteral("message-new-instant")),
            choice(QStringLiteral("Bell"), QStringLiteral("bell")),
            choice(QStringLiteral("Alarm clock"), QStringLiteral("alarm-clock-elapsed")),
            choice(QStringLiteral("Incoming call"), QStringLiteral("phone-incoming-call")),
            choice(QStringLiteral("Attention"), QStringLiteral("window-attention")),
            choice(QStringLiteral("Complete"), QStringLiteral("complete"))};
}

// The values are the keys PauseChoices gives, so the code that takes a choice back must read it as
// such a key, not as a duration.
QVariantList AlertChoiceTexts::pauseChoices() const {
    return {choice(QStringLiteral("For 1 hour"), PauseChoices::key(PauseChoice::oneHour)),
            choice(QStringLiteral("Until tomorrow"), PauseChoices::key(PauseChoice::untilTomorrow)),
            choice(QStringLiteral("Until I resume"), PauseChoices::key(PauseChoice::untilResumed))};
}
