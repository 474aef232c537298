#include "app/sources/eds_component.h"

#include <libecal/libecal.h>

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
};

gboolean collect(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data,
                 GCancellable*, GError**) {
    auto* instances = static_cast<Instances*>(data);
    CalendarOccurrence occurrence;
    occurrence.uid = QString::fromUtf8(i_cal_component_get_uid(component));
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
    return TRUE;
}

} // namespace

namespace EdsComponent {

QList<CalendarOccurrence> occurrences(ECalClient* client, double from, double to,
                                      const QStringList& userAddresses) {
    Collector collector;
    for (const QString& address : userAddresses)
        collector.addresses.append(withoutMailto(address));
    Instances instances{&collector, e_cal_client_get_default_timezone(client)};
    e_cal_client_generate_instances_sync(client, time_t(from - kZoneMargin),
                                         time_t(to + kZoneMargin), nullptr, collect, &instances);
    QList<CalendarOccurrence> overlapping;
    for (CalendarOccurrence& occurrence : collector.found) {
        if (occurrence.end > from && occurrence.start < to)
            overlapping.append(std::move(occurrence));
    }
    return overlapping;
}

} // namespace EdsComponent
