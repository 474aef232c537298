#pragma once

#include <QString>
#include <QTimeZone>

#include <optional>

// Hours of the day in which the phone is not alerted, for users who keep it by the bed. The
// screen alert never looks at them.
class PhoneQuietHours {
public:
    // From the two stored local times ("HH:MM", 24-hour). Absent, malformed or equal times mean
    // no quiet hours: a typo in the settings file must never silence the phone for a whole day.
    [[nodiscard]] static std::optional<PhoneQuietHours> fromSettings(const QString& from,
                                                                     const QString& until);

    // Whether `instant` falls inside the hours on the wall clock of `zone`. The hours may run
    // over midnight (22:00 to 07:00); the start minute is inside, the end minute is not.
    [[nodiscard]] bool contains(double instant, const QTimeZone& zone) const;

    [[nodiscard]] int fromMinute() const { return m_from; }
    [[nodiscard]] int untilMinute() const { return m_until; }

private:
    PhoneQuietHours(int from, int until) : m_from(from), m_until(until) {}

    int m_from;
    int m_until;
};
