/*
 * Maps snooze choices to their text keys and works out when a chosen snooze ends. Instants and
 * lengths are in seconds, and the current time is passed in by the caller.
 */
#include "core/snooze_choice.h"

#include "core/alert_policy.h"

#include <algorithm>

namespace {

constexpr double shortestSnooze = 5;
constexpr double windowAfterStart = 120;
constexpr double startsSoon = 30;

} // namespace

namespace SnoozeChoices {

QString key(SnoozeChoice choice) {
    switch (choice) {
    case SnoozeChoice::thirtySeconds:
        return QStringLiteral("30s");
    case SnoozeChoice::oneMinute:
        return QStringLiteral("1m");
    case SnoozeChoice::fiveMinutes:
        return QStringLiteral("5m");
    case SnoozeChoice::whenItStarts:
        return QStringLiteral("start");
    }
    return {};
}

std::optional<SnoozeChoice> fromKey(const QString& key) {
    // Searching through `key` keeps the texts in one place; a choice missing from this list could
    // not be read back.
    for (const SnoozeChoice choice : {SnoozeChoice::thirtySeconds, SnoozeChoice::oneMinute,
                                      SnoozeChoice::fiveMinutes, SnoozeChoice::whenItStarts}) {
        if (SnoozeChoices::key(choice) == key)
            return choice;
    }
    return std::nullopt;
}

bool offered(SnoozeChoice choice, double now, const Meeting& meeting) {
    return choice != SnoozeChoice::whenItStarts || meeting.start - now > startsSoon;
}

double until(SnoozeChoice choice, double now, const Meeting& meeting) {
    double length = 0;
    switch (choice) {
    case SnoozeChoice::thirtySeconds:
        // Returns at once, so the cap and floor below do not touch this choice.
        return AlertPolicy::snoozeUntil(now, meeting);
    case SnoozeChoice::oneMinute:
        length = 60;
        break;
    case SnoozeChoice::fiveMinutes:
        length = 300;
        break;
    case SnoozeChoice::whenItStarts:
        length = meeting.start - now;
        break;
    }
    // The cap comes first so that the floor wins: one minute chosen 118 seconds after the start is
    // cut to 2 seconds, then raised to 5.
    const double capped = std::min(now + length, meeting.start + windowAfterStart);
    return std::max(capped, now + shortestSnooze);
}

} // namespace SnoozeChoices
