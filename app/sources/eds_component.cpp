#include "app/sources/eds_component.h"

#include "icalendar/rule_cost.h"
#include "icalendar/zones.h"

#include <libecal/libecal.h>
#include <libical/ical.h>

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <memory>

namespace {

// The server weighs an instance's wall-clock time in its own zone against the range, as if the
// range were in that zone too: near the edges it drops instances inside the range (a meeting at
// 05:30 in New York, 10:30 UTC, is missing from a range starting at 08:00 UTC). Asked for a day
// more on either side, which covers every zone's offset, it misses none; the window is applied
// afterwards.
constexpr double kZoneMargin = 86400;

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct Collector {
    QStringList addresses;
    QList<CalendarOccurrence> found;
};

std::optional<QString> textOf(const gchar* text) {
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

QString withoutMailto(QString address) {
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        address.remove(0, 7);
    return address.trimmed();
}

bool declinedBy(ICalComponent* component, const QStringList& addresses) {
    if (addresses.isEmpty())
        return false;
    for (ObjectPtr<ICalProperty> attendee(
             i_cal_component_get_first_property(component, I_CAL_ATTENDEE_PROPERTY));
         attendee;
         attendee.reset(i_cal_component_get_next_property(component, I_CAL_ATTENDEE_PROPERTY))) {
        const QString who =
            withoutMailto(QString::fromUtf8(i_cal_property_get_attendee(attendee.get())));
        if (!addresses.contains(who, Qt::CaseInsensitive))
            continue;
        const ObjectPtr<ICalParameter> answer(
            i_cal_property_get_first_parameter(attendee.get(), I_CAL_PARTSTAT_PARAMETER));
        if (answer && i_cal_parameter_get_partstat(answer.get()) == I_CAL_PARTSTAT_DECLINED)
            return true;
    }
    return false;
}

std::optional<QString> urlOf(ICalComponent* component) {
    const ObjectPtr<ICalProperty> url(
        i_cal_component_get_first_property(component, I_CAL_URL_PROPERTY));
    if (!url)
        return std::nullopt;
    return textOf(i_cal_property_get_url(url.get()));
}

// Seconds since 1970 of an instance time in the zone the server gave it; floating times in the
// client's default zone.
double secondsOf(ICalTime* time, ICalTimezone* fallback) {
    ICalTimezone* zone = i_cal_time_get_timezone(time);
    if (!zone && !i_cal_time_is_utc(time))
        zone = fallback;
    return double(i_cal_time_as_timet_with_zone(time, zone));
}

struct Instances {
    Collector* collector;
    ICalTimezone* fallback;
    // Occurrences taken per uid, for the cap.
    QHash<QString, int> taken;
};

gboolean collect(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data,
                 GCancellable*, GError**) {
    auto* instances = static_cast<Instances*>(data);
    CalendarOccurrence occurrence;
    occurrence.uid = QString::fromUtf8(i_cal_component_get_uid(component));
    if (++instances->taken[occurrence.uid] > EdsComponent::maxOccurrencesPerEvent)
        return TRUE;
    occurrence.start = secondsOf(start, instances->fallback);
    occurrence.end = secondsOf(end, instances->fallback);
    occurrence.allDay = i_cal_time_is_date(start);
    occurrence.cancelled = i_cal_component_get_status(component) == I_CAL_STATUS_CANCELLED;
    occurrence.declinedByUser = declinedBy(component, instances->collector->addresses);
    occurrence.title = textOf(i_cal_component_get_summary(component));
    occurrence.url = urlOf(component);
    occurrence.location = textOf(i_cal_component_get_location(component));
    occurrence.notes = textOf(i_cal_component_get_description(component));
    instances->collector->found.append(std::move(occurrence));
    // Past the cap the rest of this series is skipped; the server goes on with the next event.
    return TRUE;
}

// The server's query language takes times as UTC in this form.
QByteArray queryTime(double seconds) {
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc())
        .toString(QStringLiteral("yyyyMMdd'T'hhmmss'Z'"))
        .toLatin1();
}

// Whether expanding the event from its start to `to` would step through more candidate times than
// the local store allows: a series repeating every second since last month is millions of them.
bool tooCostly(ICalComponent* component, double to, ICalTimezone* fallback) {
    const ObjectPtr<ICalTime> start(i_cal_component_get_dtstart(component));
    if (!start)
        return false;
    const double first = secondsOf(start.get(), fallback);
    for (ObjectPtr<ICalProperty> rule(
             i_cal_component_get_first_property(component, I_CAL_RRULE_PROPERTY));
         rule; rule.reset(i_cal_component_get_next_property(component, I_CAL_RRULE_PROPERTY))) {
        const ObjectPtr<ICalRecurrence> recurrence(i_cal_property_get_rrule(rule.get()));
        const auto* native = recurrence
                                 ? static_cast<const icalrecurrencetype*>(
                                       i_cal_object_get_native(I_CAL_OBJECT(recurrence.get())))
                                 : nullptr;
        if (native &&
            icalendar::estimated_candidates(*native, to - first) > icalendar::affordable_candidates)
            return true;
    }
    return false;
}

} // namespace

namespace EdsComponent {

std::optional<QList<CalendarOccurrence>> occurrences(ECalClient* client, double from, double to,
                                                     const QStringList& userAddresses,
                                                     GCancellable* cancel) {
    const double start = from - kZoneMargin;
    const double end = to + kZoneMargin;
    // The events themselves first: this is the question that fails when the calendar's backend
    // cannot answer, and what lets a costly rule be refused before anything is expanded. The
    // server answers a range question by expanding every series in it, so a series is taken
    // whole, unasked about the range.
    const QByteArray query = "(or (has-recurrences?) (occur-in-time-range? (make-time \"" +
                             queryTime(start) + "\") (make-time \"" + queryTime(end) + "\")))";
    GSList* events = nullptr;
    GError* raw = nullptr;
    if (!e_cal_client_get_object_list_sync(client, query.constData(), &events, cancel, &raw)) {
        g_clear_error(&raw);
        return std::nullopt;
    }
    Collector collector;
    for (const QString& address : userAddresses)
        collector.addresses.append(withoutMailto(address));
    ICalTimezone* fallback = e_cal_client_get_default_timezone(client);
    // A detached instance (with RECURRENCE-ID) is expanded with its series.
    QSet<QString> uids;
    QSet<QString> refused;
    {
        // An event's start looks its TZID up in libical's shared table of zones. The server's
        // expansion below does too, inside the client library and across calls to the server
        // that may wait: it runs outside the lock, on a table the session loaded whole first.
        const auto zonesHeld = icalendar::lock_zones();
        for (GSList* item = events; item; item = item->next) {
            auto* event = static_cast<ICalComponent*>(item->data);
            const QString uid = QString::fromUtf8(i_cal_component_get_uid(event));
            uids.insert(uid);
            if (tooCostly(event, end, fallback))
                refused.insert(uid);
        }
    }
    if (refused.isEmpty()) {
        // The server's own expansion, with exceptions and zones as it resolves them.
        Instances instances{&collector, fallback, {}};
        e_cal_client_generate_instances_sync(client, time_t(start), time_t(end), cancel, collect,
                                             &instances);
    } else {
        // Event by event, leaving out the refused: the server would expand those whole first.
        QSet<QString> done;
        for (GSList* item = events; item; item = item->next) {
            auto* event = static_cast<ICalComponent*>(item->data);
            const QString uid = QString::fromUtf8(i_cal_component_get_uid(event));
            const bool master = !ObjectPtr<ICalProperty>(
                i_cal_component_get_first_property(event, I_CAL_RECURRENCEID_PROPERTY));
            if (refused.contains(uid) || done.contains(uid) || !master)
                continue;
            done.insert(uid);
            Instances instances{&collector, fallback, {}};
            e_cal_client_generate_instances_for_object_sync(
                client, event, time_t(start), time_t(end), cancel, collect, &instances);
        }
    }
    g_slist_free_full(events, g_object_unref);
    if (g_cancellable_is_cancelled(cancel))
        return std::nullopt;
    QList<CalendarOccurrence> overlapping;
    for (CalendarOccurrence& occurrence : collector.found) {
        if (occurrence.end > from && occurrence.start < to)
            overlapping.append(std::move(occurrence));
    }
    return overlapping;
}

} // namespace EdsComponent
