/*
 * Parses the reader's output into a snapshot, all or nothing. fromJson reads every field first and
 * builds the result only when all of them passed, so no caller sees a partly filled snapshot.
 */
#include "app/sources/fantastical_snapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace {

// A JSON number that is a whole number a double holds exactly.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    // Above this bound neighbouring whole numbers share one double: 2^53 + 1 would be read as
    // 2^53. The bound also keeps the cast to qint64 in range.
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 3.0 passes and gives 3, while 3.5 is refused. Negative whole numbers pass too.
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > exactLimit)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<QList<CalendarOption>> calendarsFromJson(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    // An empty array gives an empty list, which is a valid answer and distinct from nullopt.
    QList<CalendarOption> calendars;
    for (const auto& element : value.toArray()) {
        std::optional<CalendarOption> calendar = CalendarOption::fromJson(element);
        if (!calendar)
            return std::nullopt;
        calendars.append(*calendar);
    }
    return calendars;
}

} // namespace

std::optional<FantasticalSnapshot> FantasticalSnapshot::fromJson(const QByteArray& document) {
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonObject object = json.object();

    std::optional<QList<Meeting>> events = Meeting::listFromJson(object.value(u"events"));
    std::optional<QList<CalendarOption>> calendars = calendarsFromJson(object.value(u"calendars"));
    const std::optional<qint64> skipped = wholeNumber(object.value(u"skipped"));
    const QJsonValue checkedAt = object.value(u"checkedAt");
    const QJsonValue cacheModifiedAt = object.value(u"cacheModifiedAt");
    // A missing key gives an undefined value, which is neither a number nor an array, so the type
    // checks also catch absent keys.
    if (!events || !calendars || !skipped || !checkedAt.isDouble() || !cacheModifiedAt.isDouble())
        return std::nullopt;
    return FantasticalSnapshot{std::move(*events), std::move(*calendars), *skipped,
                               checkedAt.toDouble(), cacheModifiedAt.toDouble()};
}
