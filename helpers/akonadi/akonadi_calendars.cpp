/*
 * Builds a snapshot of calendar events with Akonadi jobs run one after another: first the list of
 * collections, then the items of each. A collection's events go into a temporary calendar that
 * expands recurrences, and the flattened occurrences end up in one list ordered by start. Failing
 * to get the list ends the read, while a failing collection is only marked unreadable. The jobs
 * block through exec(), which runs a nested event loop, so other events can be delivered during a
 * read.
 */
#include "akonadi_calendars.h"

#include "identities.h"

#include <Akonadi/CollectionFetchJob>
#include <Akonadi/CollectionFetchScope>
#include <Akonadi/ItemFetchJob>
#include <Akonadi/ItemFetchScope>
#include <KCalendarCore/Event>
#include <KCalendarCore/MemoryCalendar>
#include <KCalendarCore/OccurrenceIterator>

#include <QTimeZone>

#include <algorithm>

namespace {

// KCalendarCore gives an empty string for a field that is not set; this turns it into an absent
// value.
std::optional<QString> unlessEmpty(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QStringList declinedAddresses(const KCalendarCore::Incidence& incidence) {
    QStringList declined;
    for (const KCalendarCore::Attendee& attendee : incidence.attendees()) {
        // Addresses are lowered for comparison, so the other side has to be in lower case too. An
        // attendee without an address could not be matched to anyone and is left out.
        if (attendee.status() == KCalendarCore::Attendee::Declined && !attendee.email().isEmpty())
            declined.append(attendee.email().toLower());
    }
    return declined;
}

SnapshotOccurrence occurrenceOf(const QString& calendar, const KCalendarCore::Incidence& incidence,
                                const QDateTime& start, qint64 length) {
    SnapshotOccurrence occurrence;
    occurrence.calendar = calendar;
    // Shared by the occurrences of a series, so the uid alone does not identify one of them.
    occurrence.uid = incidence.uid();
    occurrence.start = start.toSecsSinceEpoch();
    occurrence.end = occurrence.start + length;
    occurrence.allDay = incidence.allDay();
    occurrence.cancelled = incidence.status() == KCalendarCore::Incidence::StatusCanceled;
    occurrence.title = unlessEmpty(incidence.summary());
    occurrence.url = unlessEmpty(incidence.url().toString());
    occurrence.location = unlessEmpty(incidence.location());
    occurrence.notes = unlessEmpty(incidence.description());
    occurrence.declined = declinedAddresses(incidence);
    return occurrence;
}

// One collection's events, expanded in the window.
std::optional<QList<SnapshotOccurrence>> occurrencesIn(const Akonadi::Collection& collection,
                                                       const QDateTime& from, const QDateTime& to) {
    // Not leaked: a job deletes itself through the event loop after it finishes, which leaves it
    // valid for reading the items below.
    auto* fetch = new Akonadi::ItemFetchJob(collection);
    // Without the full payload the items would arrive without their incidence and be skipped
    // below.
    fetch->fetchScope().fetchFullPayload();
    if (!fetch->exec())
        return std::nullopt;
    // A calendar of its own for each collection keeps copies of one event in two collections from
    // meeting under the same uid.
    KCalendarCore::MemoryCalendar calendar(QTimeZone::systemTimeZone());
    for (const Akonadi::Item& item : fetch->items()) {
        if (!item.hasPayload<KCalendarCore::Incidence::Ptr>())
            continue;
        const auto incidence = item.payload<KCalendarCore::Incidence::Ptr>();
        if (incidence && incidence->type() == KCalendarCore::IncidenceBase::TypeEvent)
            calendar.addIncidence(incidence);
    }
    const QString id = AkonadiCalendars::calendarId(collection);
    QList<SnapshotOccurrence> occurrences;
    KCalendarCore::OccurrenceIterator each(calendar, from, to);
    while (each.hasNext()) {
        each.next();
        const auto event = each.incidence().dynamicCast<KCalendarCore::Event>();
        if (!event)
            continue;
        // The event's own start may be that of the first occurrence, so only its length is used. A
        // weekly event first held from 10:00 to 10:30 gives 1800, and each repeat ends 1800
        // seconds after the start the iterator reports.
        const qint64 length = event->dtStart().secsTo(event->dtEnd());
        occurrences.append(occurrenceOf(id, *event, each.occurrenceStartDate(), length));
    }
    return occurrences;
}

} // namespace

namespace AkonadiCalendars {

// Collection 12 becomes "akonadi:12". The calendar list, the occurrences and the unreadable list
// all take their ids from here, which lets them be matched.
QString calendarId(const Akonadi::Collection& collection) {
    return QStringLiteral("akonadi:%1").arg(collection.id());
}

std::optional<Akonadi::Collection::List> eventCollections() {
    auto* fetch = new Akonadi::CollectionFetchJob(Akonadi::Collection::root(),
                                                  Akonadi::CollectionFetchJob::Recursive);
    fetch->fetchScope().setContentMimeTypes({KCalendarCore::Event::eventMimeType()});
    if (!fetch->exec())
        return std::nullopt;
    Akonadi::Collection::List collections;
    for (const Akonadi::Collection& collection : fetch->collections()) {
        // Looks at each collection's own types again, so that one which does not itself list
        // events cannot pass.
        if (!collection.isVirtual() &&
            collection.contentMimeTypes().contains(KCalendarCore::Event::eventMimeType()))
            collections.append(collection);
    }
    // Ordering by id makes the result independent of the order in which the job delivers
    // collections.
    std::sort(
        collections.begin(), collections.end(),
        [](const Akonadi::Collection& a, const Akonadi::Collection& b) { return a.id() < b.id(); });
    return collections;
}

std::optional<Snapshot> read(const QDateTime& from, const QDateTime& to) {
    const std::optional<Akonadi::Collection::List> collections = eventCollections();
    if (!collections)
        return std::nullopt;
    Snapshot snapshot;
    snapshot.from = from.toSecsSinceEpoch();
    snapshot.to = to.toSecsSinceEpoch();
    snapshot.identities = identityAddresses();
    for (const Akonadi::Collection& collection : *collections) {
        // Added before its events are fetched, so an unreadable calendar is still listed here as
        // well.
        snapshot.calendars.append({calendarId(collection), collection.displayName(),
                                   bool(collection.rights() & Akonadi::Collection::CanCreateItem)});
        std::optional<QList<SnapshotOccurrence>> occurrences = occurrencesIn(collection, from, to);
        if (occurrences)
            snapshot.occurrences.append(*occurrences);
        else
            snapshot.unreadable.append(calendarId(collection));
    }
    // Stable, so occurrences with the same start stay in the order of their collections.
    std::stable_sort(
        snapshot.occurrences.begin(), snapshot.occurrences.end(),
        [](const SnapshotOccurrence& a, const SnapshotOccurrence& b) { return a.start < b.start; });
    return snapshot;
}

} // namespace AkonadiCalendars
