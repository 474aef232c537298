#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The words of the alert's choices, wherever they are shown: the lead ("3 minutes before"), the
// end of a pause ("until 3:15 PM", "until tomorrow, 6:00 AM", "until you resume") and the
// choices' menus as the views offer them.
namespace AlertChoiceText {

[[nodiscard]] QString leadBefore(int leadSeconds);
// "Full screen · 3 minutes before", the dashboard's delivery line.
[[nodiscard]] QString fullScreenLine(int leadSeconds);
// The end of the pause, from the standpoint of `now`: a time today, "tomorrow" with a time, a
// weekday with a time within a week, else a date with a time.
[[nodiscard]] QString pauseEnd(double pausedUntil, double now, const QLocale& locale = QLocale(),
                               const QTimeZone& zone = QTimeZone::systemTimeZone());
// The Screen alerts card's summary for the chosen lead.
[[nodiscard]] QString screenAlertsSummary(int leadSeconds);
// "Screen alerts paused until 3:15 PM".
[[nodiscard]] QString pausedLine(double pausedUntil, double now, const QLocale& locale = QLocale(),
                                 const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace AlertChoiceText

// The same for QML, with the menus of choices as { text, value } pairs.
class AlertChoiceTexts : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AlertChoiceText)
    QML_SINGLETON

public:
    static AlertChoiceTexts* create(QQmlEngine*, QJSEngine*) { return new AlertChoiceTexts; }

    Q_INVOKABLE QString leadBefore(int leadSeconds) const;
    Q_INVOKABLE QString fullScreenLine(int leadSeconds) const;
    Q_INVOKABLE QString pausedLine(double pausedUntil, double now) const;
    Q_INVOKABLE QString screenAlertsSummary(int leadSeconds) const;
    // The leads Settings offers, in seconds.
    Q_INVOKABLE QVariantList leadChoices() const;
    // The pauses longer than the standing five minutes, by their keys.
    Q_INVOKABLE QVariantList pauseChoices() const;
    // The heads-up's offered minutes.
    Q_INVOKABLE QVariantList headsUpChoices() const;
    // The sound theme's alert-like sounds by their event names, today's sound first.
    Q_INVOKABLE QVariantList soundChoices() const;
};
