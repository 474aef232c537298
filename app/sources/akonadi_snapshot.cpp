/*
 * Turns one line of JSON into a snapshot, or into nothing if any part of it is malformed. `parse`
 * checks the top-level fields first, then hands each array element to calendarOf or occurrenceOf,
 * and one bad element refuses the line. All three read through Fields, which notes a mismatch in
 * `ok` and reads on, so its values count only once `ok` has been checked. keepingFrom works on
 * finished snapshots and fills gaps from an earlier one.
 */
#include "app/sources/akonadi_snapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

const QString AkonadiSnapshot::account = QStringLiteral("Akonadi");

namespace {

// The parts of a line, each refusing what is not of its type.
struct Fields {
    // A reference, so the object must be a named one that outlives the Fields, as in each use
    // below.
    const QJsonObject& object;
    // Only ever goes from true to false: one check after the last field covers them all.
    bool ok = true;

    // A missing key yields an undefined value, whose type matches none asked for here, so it fails
    // just as a wrong type does.
    QJsonValue at(const char* key, QJsonValue::Type type) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.type() != type)
            ok = false;
        return value;
    }
    QString text(const char* key) { return at(key, QJsonValue::String).toString(); }
    bool flag(const char* key) { return at(key, QJsonValue::Bool).toBool(); }
    double number(const char* key) {
        const double value = at(key, QJsonValue::Double).toDouble();
        if (!std::isfinite(value))
            ok = false;
        return value;
    }
    // Only a missing key means "none". A JSON null is neither undefined nor a string, so it
    // refuses the line.
    std::optional<QString> optionalText(const char* key) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isString())
            ok = false;
        return value.toString();
    }
    // An empty array is accepted; a single element that is not a string spoils the whole list.
    QStringList texts(const char* key) {
        QStringList list;
        for (const auto& value : at(key, QJsonValue::Array).toArray()) {
            if (!value.isString())
                ok = false;
            list.append(value.toString());
        }
        return list;
    }
};

// The account is filled in here, not read from the line. An id without the "akonadi:" prefix is
// refused even if every field has the right type.
std::optional<AkonadiSnapshot::Calendar> calendarOf(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    Fields fields{object};
    AkonadiSnapshot::Calendar calendar;
    calendar.option.id = fields.text("id");
    calendar.option.name = fields.text("name");
    calendar.option.account = AkonadiSnapshot::account;
    calendar.writable = fields.flag("writable");
    if (!value.isObject() || !fields.ok ||
        !calendar.option.id.startsWith(QLatin1String("akonadi:")))
        return std::nullopt;
    return calendar;
}

std::optional<AkonadiSnapshot::Occurrence> occurrenceOf(const QJsonValue& value) {
    // A value that is not an object becomes an empty one here, so the reads below are harmless and
    // the check at the end refuses it.
    const QJsonObject object = value.toObject();
    Fields fields{object};
    AkonadiSnapshot::Occurrence each;
    each.calendar = fields.text("calendar");
    CalendarOccurrence& occurrence = each.occurrence;
    occurrence.uid = fields.text("uid");
    occurrence.start = fields.number("start");
    occurrence.end = fields.number("end");
    occurrence.allDay = fields.flag("allDay");
    occurrence.cancelled = fields.flag("cancelled");
    occurrence.title = fields.optionalText("title");
    occurrence.url = fields.optionalText("url");
    occurrence.location = fields.optionalText("location");
    occurrence.notes = fields.optionalText("notes");
    each.declined = fields.texts("declined");
    if (!value.isObject() || !fields.ok)
        return std::nullopt;
    return each;
}

} // namespace

std::optional<AkonadiSnapshot> AkonadiSnapshot::parse(const QByteArray& line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();
    Fields fields{top};
    const QJsonArray calendars = fields.at("calendars", QJsonValue::Array).toArray();
    const QJsonArray occurrences = fields.at("occurrences", QJsonValue::Array).toArray();
    AkonadiSnapshot snapshot;
    snapshot.identities = fields.texts("identities");
    snapshot.unreadable = fields.texts("unreadable");
    // Checked before the loops: an array of the wrong type has become an empty one by now and
    // would pass for a snapshot without entries.
    if (!fields.ok)
        return std::nullopt;
    for (const auto& value : calendars) {
        std::optional<Calendar> calendar = calendarOf(QJsonValue(value));
        if (!calendar)
            return std::nullopt;
        snapshot.calendars.append(std::move(*calendar));
    }
    for (const auto& value : occurrences) {
        std::optional<Occurrence> occurrence = occurrenceOf(QJsonValue(value));
        if (!occurrence)
            return std::nullopt;
        snapshot.occurrences.append(std::move(*occurrence));
    }
    return snapshot;
}

// With calendar B unreadable, fresh A events at 100 and 300 and an earlier B event at 200 give
// 100, 200, 300. Earlier events of readable calendars are dropped, since the fresh snapshot speaks
// for those. The result still lists B as unreadable and holds its events, so it can serve as
// `earlier` next time.
AkonadiSnapshot AkonadiSnapshot::keepingFrom(const AkonadiSnapshot& earlier) const {
    if (unreadable.isEmpty())
        return *this;
    AkonadiSnapshot kept = *this;
    for (const Occurrence& occurrence : earlier.occurrences) {
        if (unreadable.contains(occurrence.calendar))
            kept.occurrences.append(occurrence);
    }
    // The earlier occurrences were appended at the end, so order by start is restored here. The
    // sort is stable: at equal starts the fresh ones stay ahead of the earlier ones.
    std::stable_sort(kept.occurrences.begin(), kept.occurrences.end(),
                     [](const Occurrence& a, const Occurrence& b) {
                         return a.occurrence.start < b.occurrence.start;
                     });
    return kept;
}
