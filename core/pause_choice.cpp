/*
 * Turns a pause choice into the instant it ends, and into a short text key and back; the caller
 * passes in the time and zone, so nothing here reads the clock.
 */
#include "core/pause_choice.h"

#include <QDateTime>

#include <cmath>

namespace {

constexpr int morningHour = 6;

double nextMorning(double now, const QTimeZone& zone) {
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(now)) * 1000, zone);
    QDate day = local.date();
    // At exactly 06:00:00 the pause runs to the next day's morning; at 05:59:59.5, floored to
    // 05:59:59, it ends the same day.
    if (local.time() >= QTime(morningHour, 0))
        day = day.addDays(1);
    // Built from date and wall time because adding 86400 seconds across a clock change would miss
    // 06:00 by the shift.
    const QDateTime morning(day, QTime(morningHour, 0), zone);
    return static_cast<double>(morning.toSecsSinceEpoch());
}

} // namespace

namespace PauseChoices {

QString key(PauseChoice choice) {
    switch (choice) {
    case PauseChoice::fiveMinutes:
        return QStringLiteral("5m");
    case PauseChoice::oneHour:
        return QStringLiteral("1h");
    case PauseChoice::untilTomorrow:
        return QStringLiteral("tomorrow");
    case PauseChoice::untilResumed:
        return QStringLiteral("resume");
    }
    return {};
}

std::optional<PauseChoice> fromKey(const QString& key) {
    // Searching through key() keeps both directions in step, but a new choice must also join this
    // list or its key gives none.
    for (const PauseChoice choice : {PauseChoice::fiveMinutes, PauseChoice::oneHour,
                                     PauseChoice::untilTomorrow, PauseChoice::untilResumed}) {
        if (PauseChoices::key(choice) == key)
            return choice;
    }
    return std::nullopt;
}

double until(PauseChoice choice, double now, const QTimeZone& zone) {
    switch (choice) {
    case PauseChoice::fiveMinutes:
        return now + 300;
    case PauseChoice::oneHour:
        return now + 3600;
    case PauseChoice::untilTomorrow:
        return nextMorning(now, zone);
    case PauseChoice::untilResumed:
        return untilResumedInstant;
    }
    return now;
}

bool isIndefinite(double pausedUntil) {
    return pausedUntil >= untilResumedInstant;
}

} // namespace PauseChoices
