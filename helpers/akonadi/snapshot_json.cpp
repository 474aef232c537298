/*
 * Serialises a snapshot to one line of JSON, building an object for each calendar and occurrence
 * and placing them in arrays that keep the lists' order. The watch loop compares these lines to
 * detect changes, so equal snapshots must give equal text.
 */
#include "snapshot_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Leaves the key out when there is no value, while a present but empty string is still written as
// "".
void putIfPresent(QJsonObject& object, const QString& key, const std::optional<QString>& value) {
    if (value)
        object.insert(key, *value);
}

QJsonObject calendarObject(const SnapshotCalendar& calendar) {
    return QJsonObject{{QStringLiteral("id"), calendar.id},
                       {QStringLiteral("name"), calendar.name},
                       {QStringLiteral("writable"), calendar.writable}};
}

// Times are written as JSON numbers through double, exact for whole seconds up to 2^53.
QJsonObject occurrenceObject(const SnapshotOccurrence& occurrence) {
    QJsonObject object{
        {QStringLiteral("calendar"), occurrence.calendar},
        {QStringLiteral("uid"), occurrence.uid},
        {QStringLiteral("start"), double(occurrence.start)},
        {QStringLiteral("end"), double(occurrence.end)},
        {QStringLiteral("allDay"), occurrence.allDay},
        {QStringLiteral("cancelled"), occurrence.cancelled},
        {QStringLiteral("declined"), QJsonArray::fromStringList(occurrence.declined)}};
    putIfPresent(object, QStringLiteral("title"), occurrence.title);
    putIfPresent(object, QStringLiteral("url"), occurrence.url);
    putIfPresent(object, QStringLiteral("location"), occurrence.location);
    putIfPresent(object, QStringLiteral("notes"), occurrence.notes);
    return object;
}

} // namespace

QByteArray snapshotLine(const Snapshot& snapshot) {
    QJsonArray calendars;
    for (const SnapshotCalendar& calendar : snapshot.calendars)
        calendars.append(calendarObject(calendar));
    QJsonArray occurrences;
    for (const SnapshotOccurrence& occurrence : snapshot.occurrences)
        occurrences.append(occurrenceObject(occurrence));
    // QJsonObject keeps its keys sorted, so the order written here does not affect the output.
    const QJsonObject document{
        {QStringLiteral("from"), double(snapshot.from)},
        {QStringLiteral("to"), double(snapshot.to)},
        {QStringLiteral("calendars"), calendars},
        {QStringLiteral("occurrences"), occurrences},
        {QStringLiteral("identities"), QJsonArray::fromStringList(snapshot.identities)},
        {QStringLiteral("unreadable"), QJsonArray::fromStringList(snapshot.unreadable)}};
    // Compact form adds no line breaks and those inside strings are escaped, so the appended
    // newline is the only one and a reader can split on it.
    return QJsonDocument(document).toJson(QJsonDocument::Compact) + '\n';
}
