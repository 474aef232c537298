/*
 * Turns two stored clock texts into minutes of the day and tests an instant against them on a
 * given zone's wall clock. Both checks on the texts, form and inequality, happen in the factory,
 * so the later test can rely on two different minutes between 0 and 1439.
 */
#include "core/phone_quiet_hours.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace {

// Minutes after local midnight, or nothing for anything but a two-digit 24-hour "HH:MM".
std::optional<int> minuteOfDay(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([01][0-9]|2[0-3]):([0-5][0-9])$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}

} // namespace

std::optional<PhoneQuietHours> PhoneQuietHours::fromSettings(const QString& from,
                                                             const QString& until) {
    const std::optional<int> start = minuteOfDay(from);
    const std::optional<int> end = minuteOfDay(until);
    if (!start || !end || *start == *end)
        return std::nullopt;
    return PhoneQuietHours(*start, *end);
}

bool PhoneQuietHours::contains(double instant, const QTimeZone& zone) const {
    if (!std::isfinite(instant))
        return false;
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(instant)) * 1000, zone);
    const int minute = local.time().hour() * 60 + local.time().minute();
    if (m_from < m_until)
        return minute >= m_from && minute < m_until;
    // Over midnight either half is enough: 22:00 to 07:00 is 1320 and 420, so 23:30 (1410) passes
    // the first comparison and 06:59 (419) the second.
    return minute >= m_from || minute < m_until;
}
