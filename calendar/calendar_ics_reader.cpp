/*
 * Turns iCalendar text into the list of event occurrences that touch a time window. A ParsedFile
 * parses one file and lists its events with their UIDs; occurrences() then groups the events of
 * all given files by UID, so a series and its changed occurrences may come from different files.
 * Expander works through one series at a time and appends to a single result list. On the way,
 * each time goes from libical's wall time to a Moment with its zone and then to seconds since the
 * epoch, which is the form in which times are compared. The grouped events are borrowed pointers
 * into the parsed files, which must stay alive until the expansion is done.
 */
#include "calendar/calendar_ics_reader.h"

#include "icalendar/document.h"
#include "icalendar/ical_handles.h"
#include "icalendar/recurrence_expansion.h"
#include "icalendar/removed_properties.h"
#include "icalendar/rule_cost.h"

#include <libical/ical.h>

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// Steps of one recurrence rule before it is given up. libical takes some microseconds per step, and
// a rule repeating every minute since long ago would otherwise stall every read; series that repeat
// daily or less often skip ahead to the window instead (see addRule).
constexpr std::size_t kMaxRuleSteps = 20000;
constexpr icalendar::RecurrenceLimits kRecurrenceLimits{.candidates =
                                                            icalendar::affordable_candidates};
// How far before the window a skipping series resumes, so no occurrence overlapping the window is
// lost to time-zone or daylight-saving shifts.
constexpr double kSkipMargin = 7 * 86400;

// A time as the file gives it, with the zone it is to be read in: libical's zone when it knows
// the TZID, else Qt's zone of that name (IANA or Windows), else none (local time).
struct Moment {
    // Stays null when an event gives no usable start; secondsOf then answers nothing and the event
    // is left out.
    icaltimetype wall = icaltime_null_time();
    std::optional<QTimeZone> fallback;
};

// Walks up from the event because time zone definitions sit beside it in the enclosing calendar,
// not inside it. A zone the file defines wins over libical's built-in one of the same name. The
// built-in zones are tried first by libical's own TZID form and then by plain location name. Null
// when none of them knows it.
icaltimezone* zoneNamed(icalcomponent* component, const char* tzid) {
    for (icalcomponent* at = component; at != nullptr; at = icalcomponent_get_parent(at)) {
        if (icaltimezone* zone = icalcomponent_get_timezone(at, tzid))
            return zone;
    }
    if (icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(tzid))
        return zone;
    return icaltimezone_get_builtin_timezone(tzid);
}

// Dates, UTC times and times that already carry a zone are taken as they are. Otherwise the
// property's TZID decides. When there is none, or nobody knows it, the moment keeps neither zone
// nor fallback and is read as local time. The component is where the search for the file's own
// zones begins.
Moment momentOf(icaltimetype wall, icalproperty* property, icalcomponent* component) {
    Moment moment{wall, std::nullopt};
    if (wall.is_date || icaltime_is_utc(wall) || wall.zone != nullptr)
        return moment;
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (parameter == nullptr)
        return moment;
    const char* tzid = icalparameter_get_tzid(parameter);
    if (tzid == nullptr)
        return moment;
    if (icaltimezone* zone = zoneNamed(component, tzid)) {
        moment.wall.zone = zone;
        return moment;
    }
    // Qt is asked only after libical has failed. A Windows name is translated first, for example
    // "W. Europe Standard Time" to "Europe/Berlin".
    const QByteArray name(tzid);
    if (QTimeZone::isTimeZoneIdAvailable(name))
        moment.fallback = QTimeZone(name);
    else if (const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(name); !iana.isEmpty())
        moment.fallback = QTimeZone(iana);
    return moment;
}

// Converts a wall time to seconds since the epoch, trying UTC, then libical's zone, then Qt's
// fallback, then local time. Null or impossible times give nothing, and callers skip them. A date
// without a time counts from midnight, and momentOf gives dates no fallback, so that is midnight
// local time.
std::optional<double> secondsOf(const icaltimetype& wall,
                                const std::optional<QTimeZone>& fallback) {
    if (icaltime_is_null_time(wall) || !icaltime_is_valid_time(wall))
        return std::nullopt;
    if (icaltime_is_utc(wall))
        return double(icaltime_as_timet_with_zone(wall, icaltimezone_get_utc_timezone()));
    if (wall.zone != nullptr && !wall.is_date)
        return double(icaltime_as_timet_with_zone(wall, wall.zone));
    const QDate date(wall.year, wall.month, wall.day);
    const QTime time = wall.is_date ? QTime(0, 0) : QTime(wall.hour, wall.minute, wall.second);
    const QDateTime at = fallback ? QDateTime(date, time, *fallback) : QDateTime(date, time);
    if (!at.isValid())
        return std::nullopt;
    return double(at.toSecsSinceEpoch());
}

std::optional<double> secondsOf(const Moment& moment) {
    return secondsOf(moment.wall, moment.fallback);
}

// The wall time of an instant in the zone the event's own start is read in.
icaltimetype wallWhere(double seconds, const Moment& reference) {
    const auto epoch = static_cast<time_t>(seconds);
    // Takes the same branches in the same order as secondsOf, so an instant goes back to the wall
    // time it was computed from. If one of the two changes, the other must follow, or resumed
    // series and excluded days would be worked out in the wrong zone.
    const bool isDate = reference.wall.is_date;
    if (icaltime_is_utc(reference.wall))
        return icaltime_from_timet_with_zone(epoch, isDate, icaltimezone_get_utc_timezone());
    if (reference.wall.zone != nullptr && !isDate)
        return icaltime_from_timet_with_zone(epoch, 0,
                                             const_cast<icaltimezone*>(reference.wall.zone));
    const QDateTime at = reference.fallback
                             ? QDateTime::fromSecsSinceEpoch(epoch, *reference.fallback)
                             : QDateTime::fromSecsSinceEpoch(epoch);
    // Filled in by hand because the zone is Qt's and libical has no pointer for it. The result
    // carries no zone, and for a date the time fields stay at zero.
    icaltimetype wall = icaltime_null_time();
    wall.year = at.date().year();
    wall.month = at.date().month();
    wall.day = at.date().day();
    if (isDate) {
        wall.is_date = 1;
    } else {
        wall.hour = at.time().hour();
        wall.minute = at.time().minute();
        wall.second = at.time().second();
    }
    return wall;
}

QDate dateOf(const icaltimetype& wall) {
    return QDate(wall.year, wall.month, wall.day);
}

// Reads only the first property of the kind, and only the four kinds below; any other kind gives
// nothing. The switch is needed because libical has a separate getter for each. Nothing means the
// property or its text is absent, which is not the same as an empty text.
std::optional<QString> textOf(icalcomponent* event, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(event, kind);
    if (property == nullptr)
        return std::nullopt;
    const char* text = nullptr;
    switch (kind) {
    case ICAL_SUMMARY_PROPERTY:
        text = icalproperty_get_summary(property);
        break;
    case ICAL_LOCATION_PROPERTY:
        text = icalproperty_get_location(property);
        break;
    case ICAL_DESCRIPTION_PROPERTY:
        text = icalproperty_get_description(property);
        break;
    case ICAL_URL_PROPERTY:
        text = icalproperty_get_url(property);
        break;
    default:
        break;
    }
    if (text == nullptr)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// The common form in which addresses are compared: trimmed, without the 7 characters of "mailto:"
// in any letter case, and case-folded. Both the user's addresses and the attendees' go through it.
QString addressOnly(QString address) {
    address = address.trimmed();
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    return address.toCaseFolded();
}

// One declined entry under any of the user's addresses is enough. A matching attendee with another
// status does not end the search, because the user may be listed twice. The loop uses the iterator
// libical keeps inside the event, so nothing in its body may start another property search on the
// same event.
bool declinedBy(icalcomponent* event, const QSet<QString>& addresses) {
    if (addresses.isEmpty())
        return false;
    for (icalproperty* attendee = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY);
         attendee != nullptr;
         attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        const char* address = icalproperty_get_attendee(attendee);
        if (address == nullptr || !addresses.contains(addressOnly(QString::fromUtf8(address))))
            continue;
        icalparameter* status = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
        if (status != nullptr && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED)
            return true;
    }
    return false;
}

// Removes the time zones libical could not expand in reasonable time, wherever they are nested;
// times naming them are then read like times in a zone the file does not define.
void dropUnboundedZones(icalcomponent* component) {
    // The zones are gathered first and removed afterwards, since removing one inside the loop
    // would disturb the iterator libical keeps in the component.
    std::vector<icalcomponent*> dropped;
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         child != nullptr;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(child) == ICAL_VTIMEZONE_COMPONENT &&
            !icalendar::zone_rules_bounded(child))
            dropped.push_back(child);
        else
            dropUnboundedZones(child);
    }
    for (icalcomponent* zone : dropped) {
        // Removing only detaches the zone from its parent and makes this function its owner, so it
        // has to be freed as well.
        icalcomponent_remove_component(component, zone);
        icalcomponent_free(zone);
    }
}

// Holds the window and the user's addresses for one call of occurrences() and collects the
// results. Each series is handled in a fixed order: first the original times of the changed
// occurrences, then the masters without those times, then the changed occurrences themselves.
class Expander {
public:
    Expander(double from, double to, const QStringList& userAddresses) : m_from(from), m_to(to) {
        for (const QString& address : userAddresses) {
            // A blank entry would become an empty key and match an attendee whose address is
            // blank.
            if (!address.trimmed().isEmpty())
                m_addresses.insert(addressOnly(address));
        }
    }

    // Grows with each series: the masters' occurrences by ascending start, then the changed ones
    // in the order given. It is not sorted across series.
    QList<CalendarOccurrence> result;

    // A series: its master events (normally one; none when only changes were shared with the
    // user) and its changed occurrences.
    void series(const QString& uid, const QList<icalcomponent*>& masters,
                const QList<icalcomponent*>& changed) {
        // The original starts that a change takes over, as whole seconds since the epoch.
        // Comparing instants lets a change written in UTC match a master in a zone: 08:00 UTC in
        // summer replaces the 10:00 occurrence in Berlin.
        QSet<qint64> replaced;
        for (icalcomponent* occurrence : changed) {
            icalproperty* id =
                icalcomponent_get_first_property(occurrence, ICAL_RECURRENCEID_PROPERTY);
            // The id is present because only events with a RECURRENCE-ID are sorted into the
            // changed list.
            const Moment original = momentOf(icalproperty_get_recurrenceid(id), id, occurrence);
            if (const auto seconds = secondsOf(original))
                replaced.insert(qint64(*seconds));
        }
        // The first master with a readable start provides the length for changes that give no end
        // of their own. It stays empty when there is no such master.
        std::optional<double> masterDuration;
        for (icalcomponent* master : masters) {
            const auto duration = expandMaster(uid, master, replaced);
            if (!masterDuration)
                masterDuration = duration;
        }
        for (icalcomponent* occurrence : changed)
            single(uid, occurrence, masterDuration);
    }

private:
    // Fills in everything except the times: the callers set allDay, and add() sets start and end.
    CalendarOccurrence fieldsOf(icalcomponent* event, const QString& uid) const {
        CalendarOccurrence occurrence;
        occurrence.uid = uid;
        occurrence.cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
        occurrence.declinedByUser = declinedBy(event, m_addresses);
        occurrence.title = textOf(event, ICAL_SUMMARY_PROPERTY);
        // libical drops a property without a value and leaves a note in its place; an event whose
        // title was written but empty keeps the empty title.
        if (!occurrence.title && icalendar::RemovedProperties(event).without_value("SUMMARY"))
            occurrence.title = QString();
        occurrence.url = textOf(event, ICAL_URL_PROPERTY);
        occurrence.location = textOf(event, ICAL_LOCATION_PROPERTY);
        occurrence.notes = textOf(event, ICAL_DESCRIPTION_PROPERTY);
        return occurrence;
    }

    // The length of an event from its DTEND or DURATION; without either, a timed event has none
    // and an all-day event lasts its day.
    static double durationOf(icalcomponent* event, double start, bool allDay,
                             std::optional<double> fallback) {
        // DTEND comes before DURATION. An end that cannot be read gives length 0 and does not fall
        // through to the other sources. For an all-day event DTEND is the day after the last one,
        // so 3 March to 4 March is one day.
        if (icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
            const auto seconds = secondsOf(momentOf(icalproperty_get_dtend(end), end, event));
            return seconds ? *seconds - start : 0;
        }
        if (icalproperty* duration =
                icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY))
            return icaldurationtype_as_int(icalproperty_get_duration(duration));
        // Set only for changed occurrences, which take over the master's length before the
        // defaults apply.
        if (fallback)
            return *fallback;
        return allDay ? 86400 : 0;
    }

    // The window includes its start and excludes its end. With a window from 1000, an event from
    // 900 to 1000 is dropped because it is over by then, but one of zero length at 1000 is kept:
    // its end is not past 1000, yet it does not start before it.
    void add(CalendarOccurrence occurrence, double start, double duration) {
        const double end = start + duration;
        if (start >= m_to || (end <= m_from && start < m_from))
            return;
        occurrence.start = start;
        occurrence.end = end;
        result.append(std::move(occurrence));
    }

    // Emits the master's occurrences except the replaced ones; answers its duration.
    std::optional<double> expandMaster(const QString& uid, icalcomponent* master,
                                       const QSet<qint64>& replaced) {
        // Collects the starts from DTSTART, the rules and the RDATEs in one set, takes out the
        // EXDATEs, and emits what is left. Without a readable DTSTART nothing is emitted and there
        // is no duration to pass on.
        icalproperty* dtstart = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
        if (dtstart == nullptr)
            return std::nullopt;
        const Moment start = momentOf(icalproperty_get_dtstart(dtstart), dtstart, master);
        const auto first = secondsOf(start);
        if (!first)
            return std::nullopt;
        const bool allDay = start.wall.is_date;
        const double duration = durationOf(master, *first, allDay, std::nullopt);

        // The start always counts as the first occurrence, whether or not the rule produces it.
        std::set<qint64> starts{qint64(*first)};
        // An event may have several rules. They share the set, so a time produced twice is emitted
        // once.
        for (icalproperty* rule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY);
             rule != nullptr; rule = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY))
            addRule(icalproperty_get_rrule(rule), start, *first, duration, starts);
        for (icalproperty* added = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY);
             added != nullptr;
             added = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(added);
            // An RDATE holds either a time or a period. Of a period only the start is used; the
            // occurrence keeps the master's length.
            const icaltimetype wall =
                icaltime_is_null_time(value.time) ? value.period.start : value.time;
            if (const auto seconds = secondsOf(momentOf(wall, added, master)))
                starts.insert(qint64(*seconds));
        }
        // Has to come after the rules and the RDATEs, so that an exclusion also removes times they
        // added, and the DTSTART itself.
        for (icalproperty* excluded =
                 icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY);
             excluded != nullptr;
             excluded = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY))
            exclude(momentOf(icalproperty_get_exdate(excluded), excluded, master), start, starts);

        // Built once, as the texts and the attendee check are the same for each occurrence; only
        // the times differ.
        const CalendarOccurrence fields = [&] {
            CalendarOccurrence occurrence = fieldsOf(master, uid);
            occurrence.allDay = allDay;
            return occurrence;
        }();
        // The set may still hold starts before the window, for instance from a rule that could not
        // skip ahead. add() filters them out.
        for (const qint64 at : starts) {
            if (!replaced.contains(at))
                add(fields, double(at), duration);
        }
        return duration;
    }

    void addRule(icalrecurrencetype rule, const Moment& start, double first, double duration,
                 std::set<qint64>& starts) {
        // Nothing after the window is needed: ending the rule there also ends the search of a rule
        // that never matches again. A day's margin covers floating times read as UTC here.
        const double end = m_to + 86400;
        // An UNTIL without a zone is read in the same fallback zone as the start, so it ends the
        // series at the wall time the event uses.
        const std::optional<double> until = icaltime_is_null_time(rule.until)
                                                ? std::nullopt
                                                : secondsOf(rule.until, start.fallback);
        // An UNTIL that is missing, unreadable or later than the window is replaced by the end
        // computed above; an earlier one stays. The rule is a copy, so the parsed event keeps its
        // own.
        if (!until || *until > end)
            rule.until = icaltime_from_timet_with_zone(static_cast<time_t>(end), start.wall.is_date,
                                                       icaltimezone_get_utc_timezone());
        // libical can resume a series at a later date, except for counted series (the count runs
        // from the start) and for rules repeating within a day (it resumes at the wrong time).
        const double resume = m_from - duration - kSkipMargin;
        // Relies on libical's order of frequencies, where secondly, minutely and hourly come
        // before daily, and yearly is the last real one.
        const bool daily =
            rule.freq >= ICAL_DAILY_RECURRENCE && rule.freq <= ICAL_YEARLY_RECURRENCE;
        // Skipping also needs a resume point after the first occurrence; otherwise the rule simply
        // runs from its start.
        const bool skip = rule.count == 0 && daily && resume > first;
        // The rule is cut off after the window and refused when even that span costs too much;
        // what a rule gives within its steps counts even when it would give more.
        std::optional<icaltimetype> resumeAt;
        if (skip)
            resumeAt = wallWhere(resume, start);
        // Each rule gets its own budget, so a costly one does not use up the steps of the next.
        icalendar::InstanceBudget steps{kMaxRuleSteps};
        (void)icalendar::expand_rule(rule, start.wall, resumeAt ? &*resumeAt : nullptr,
                                     end - (skip ? resume : first), kRecurrenceLimits, steps,
                                     [&](const icaltimetype& next) {
                                         const auto seconds = secondsOf(next, start.fallback);
                                         // An instance whose time cannot be read is passed over
                                         // and does not end the rule.
                                         if (!seconds)
                                             return true;
                                         // Stops at the first instance at or after the window's
                                         // end, since add() would drop it and those that follow.
                                         if (*seconds >= m_to)
                                             return false;
                                         starts.insert(qint64(*seconds));
                                         return true;
                                     });
    }

    // An EXDATE with a time removes only the occurrence that starts at exactly that second; a time
    // matching no start has no effect.
    static void exclude(const Moment& excluded, const Moment& start, std::set<qint64>& starts) {
        if (!excluded.wall.is_date) {
            if (const auto seconds = secondsOf(excluded))
                starts.erase(qint64(*seconds));
            return;
        }
        // A date excludes every occurrence on that day.
        const QDate day(excluded.wall.year, excluded.wall.month, excluded.wall.day);
        // The day is judged in the zone of the event's start. An occurrence at 23:30 on 3 March in
        // New York is already 4 March in UTC, but an EXDATE of 3 March still removes it.
        std::erase_if(starts,
                      [&](qint64 at) { return dateOf(wallWhere(double(at), start)) == day; });
    }

    // Emits a changed occurrence at its own time. series() has already removed the original slot,
    // so an occurrence moved into the window appears even if its original time lay outside, and
    // one moved away disappears.
    void single(const QString& uid, icalcomponent* event, std::optional<double> masterDuration) {
        icalproperty* dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        Moment start;
        if (dtstart != nullptr) {
            start = momentOf(icalproperty_get_dtstart(dtstart), dtstart, event);
        } else if (icalproperty* id =
                       icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
            // A change that gives no new start stays at the time it replaces.
            start = momentOf(icalproperty_get_recurrenceid(id), id, event);
        }
        const auto seconds = secondsOf(start);
        // Also reached when the event has neither property, as the start is then still the null
        // time.
        if (!seconds)
            return;
        CalendarOccurrence occurrence = fieldsOf(event, uid);
        occurrence.allDay = start.wall.is_date;
        const double duration = durationOf(event, *seconds, occurrence.allDay, masterDuration);
        add(std::move(occurrence), *seconds, duration);
    }

    // The window in seconds since the epoch, from m_from up to but not including m_to.
    double m_from;
    double m_to;
    // Kept in the form addressOnly() gives, so a lookup must convert its address the same way.
    QSet<QString> m_addresses;
};

// Appends the events in file order, going down only through calendars and the root that libical
// puts around several top-level components. Anything else, such as a to-do or a time zone, is
// passed over with all it contains.
void collectEvents(icalcomponent* component, std::vector<icalcomponent*>& events) {
    switch (icalcomponent_isa(component)) {
    case ICAL_VEVENT_COMPONENT:
        events.push_back(component);
        return;
    case ICAL_VCALENDAR_COMPONENT:
    case ICAL_XROOT_COMPONENT:
        for (icalcomponent* child =
                 icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
             child != nullptr;
             child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(child);
            if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VCALENDAR_COMPONENT)
                collectEvents(child, events);
        }
        return;
    default:
        return;
    }
}

} // namespace

namespace CalendarIcsReader {

// The parse result behind ParsedFile. The root owns the whole component tree, and each event only
// points into it, so an event's component is valid as long as this object lives.
struct ParsedFile::Parsed {
    struct Event {
        QString uid;
        icalcomponent* component;
        bool isChange;
    };
    icalendar::Component root;
    std::vector<Event> events;
};

ParsedFile::ParsedFile(const File& file) : m_parsed(std::make_unique<Parsed>()) {
    m_parsed->root = icalendar::parse_document(file.text.constData());
    // Text that cannot be parsed leaves the list of events empty, so the file adds no occurrences
    // and uids() is empty too.
    if (!m_parsed->root)
        return;
    // Must run before any event time is read, because reading a time looks up its zone in this
    // tree.
    dropUnboundedZones(m_parsed->root.get());
    std::vector<icalcomponent*> events;
    collectEvents(m_parsed->root.get(), events);
    int withoutUid = 0;
    for (icalcomponent* event : events) {
        const char* uidText = icalcomponent_get_uid(event);
        QString uid = uidText != nullptr ? QString::fromUtf8(uidText) : QString();
        if (uid.isEmpty()) {
            // Events without a UID must not share one, or they would be merged into one series.
            // With the fallback "abc" they become "abc", "abc#1" and "abc#2" in file order.
            uid = withoutUid == 0
                      ? file.fallbackUid
                      : file.fallbackUid + QLatin1Char('#') + QString::number(withoutUid);
            ++withoutUid;
        }
        // A RECURRENCE-ID is what marks an event as a change to one occurrence; an event without
        // it counts as a master.
        const bool isChange =
            icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
        m_parsed->events.push_back({std::move(uid), event, isChange});
    }
}

// Defined here because the unique_ptr needs the complete Parsed type to delete it.
ParsedFile::~ParsedFile() = default;

// One entry per event in file order, so a UID appears again for each changed occurrence of its
// series.
QStringList ParsedFile::uids() const {
    QStringList found;
    found.reserve(qsizetype(m_parsed->events.size()));
    for (const Parsed::Event& event : m_parsed->events)
        found.append(event.uid);
    return found;
}

// True when at least one event has a rule or extra dates. A RECURRENCE-ID alone does not count.
bool ParsedFile::recurs() const {
    return std::any_of(m_parsed->events.cbegin(), m_parsed->events.cend(), [](const auto& event) {
        return icalcomponent_get_first_property(event.component, ICAL_RRULE_PROPERTY) != nullptr ||
               icalcomponent_get_first_property(event.component, ICAL_RDATE_PROPERTY) != nullptr;
    });
}

QList<CalendarOccurrence> occurrences(const std::vector<const ParsedFile*>& files, double from,
                                      double to, const QStringList& userAddresses) {
    struct Series {
        QString uid;
        QList<icalcomponent*> masters;
        QList<icalcomponent*> changed;
    };
    icalendar::make_errors_non_fatal();
    QList<Series> series;
    // Maps a UID to its position in the list. An index stays valid while the list grows, where a
    // pointer to an element might not, and the list keeps the order in which the UIDs were first
    // met.
    QHash<QString, qsizetype> seriesByUid;
    for (const ParsedFile* file : files) {
        for (const ParsedFile::Parsed::Event& event : file->m_parsed->events) {
            qsizetype index = seriesByUid.value(event.uid, -1);
            if (index < 0) {
                index = series.size();
                seriesByUid.insert(event.uid, index);
                series.append({event.uid, {}, {}});
            }
            (event.isChange ? series[index].changed : series[index].masters)
                .append(event.component);
        }
    }

    // Starts only after all files are grouped: a master can leave out its replaced occurrences
    // only when the changes from every file are known.
    Expander expander(from, to, userAddresses);
    for (const Series& one : series)
        expander.series(one.uid, one.masters, one.changed);
    return expander.result;
}

QList<CalendarOccurrence> occurrences(const QList<File>& files, double from, double to,
                                      const QStringList& userAddresses) {
    // Keeps the parsed files alive until the expansion below has finished, while the second vector
    // only lends out their addresses. Both follow the order of the input.
    std::vector<std::unique_ptr<ParsedFile>> parsed;
    std::vector<const ParsedFile*> view;
    parsed.reserve(std::size_t(files.size()));
    for (const File& file : files) {
        parsed.push_back(std::make_unique<ParsedFile>(file));
        view.push_back(parsed.back().get());
    }
    return occurrences(view, from, to, userAddresses);
}

} // namespace CalendarIcsReader
