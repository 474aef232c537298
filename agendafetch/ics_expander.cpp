#include "agendafetch/ics_expander.h"

#include "agendafetch/cache_meeting.h"
#include "agendafetch/calendar_window.h"
#include "agendafetch/failure.h"
#include "agendafetch/ical_zones.h"
#include "agendafetch/lzfse.h"
#include "agendafetch/utf8_text.h"
#include "icalendar/document.h"
#include "icalendar/ical_handles.h"
#include "icalendar/recurrence_expansion.h"
#include "icalendar/removed_properties.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace agendafetch {

namespace {

// A day on either side of the window covers every zone's offset and a daylight-saving shift.
constexpr double kDay = 86'400;

constexpr icalendar::RecurrenceLimits kRecurrenceLimits{.candidates = kRecurrenceCandidateLimit};

using CivilDate = std::tuple<int, int, int>;

// Drops the time of day and the zone, so two values match when their calendar dates are equal as
// written.
CivilDate civil_date(const icaltimetype& time) {
    return {time.year, time.month, time.day};
}

// Times and rules that decide when an event happens must all be readable: expanding without a
// lost rule or exclusion would invent or drop occurrences.
void require_readable_times(icalcomponent* event) {
    static constexpr std::string_view decisive[] = {"DTSTART", "DTEND",  "DURATION",     "RRULE",
                                                    "RDATE",   "EXDATE", "RECURRENCE-ID"};
    const icalendar::RemovedProperties removed(event);
    for (const std::string_view name : decisive) {
        if (removed.contains(name)) {
            throw RowError();
        }
    }
}

// The whole days and weeks of a duration, capped at ten thousand years so that no calendar
// arithmetic overflows; nothing that long can end inside a window anyway.
int nominal_days(const icaldurationtype& length) {
    // Widened to 64 bits before multiplying: 400,000,000 weeks would be 2,800,000,000 days, more
    // than an int holds.
    const std::int64_t days =
        static_cast<std::int64_t>(length.weeks) * 7 + static_cast<std::int64_t>(length.days);
    return static_cast<int>(std::min<std::int64_t>(days, 3'652'500));
}

// One occurrence before its checks: the event it comes from and when it starts.
struct Occurrence {
    // Points into the parsed document, which has to outlive the occurrence.
    icalcomponent* event = nullptr;
    icaltimetype localStart{};
    icaltimezone* zone = nullptr;
    // The instant of `localStart` in `zone`, in seconds since 1970. Code that changes either of
    // those must work this out again, since sorting, exclusions and the window test look at it.
    double start = 0;
    bool allDay = false;
    // An added date given as a period brings its own end.
    std::optional<double> end;
};

// Instants and whole days that no longer belong to a recurring event's own occurrences.
struct Removals {
    // Compared for exact equality, which works because these and the occurrence starts both come
    // from `utc_seconds`, computed from whole seconds.
    std::set<double> instants;
    // A bare date removes whatever starts on that day by the occurrence's own wall clock:
    // 2024-03-20 covers both a 09:00 and an 18:00 start.
    std::set<CivilDate> dates;

    void add(const IcalZones& zones, icalproperty* property, const icaltimetype& value,
             icaltimezone* eventZone) {
        if (value.is_date) {
            dates.insert(civil_date(value));
        } else {
            // Resolving to an instant lets differently written values match: 2024-03-20 10:00 UTC
            // removes an occurrence at 12:00 Asia/Jerusalem. `eventZone` serves only values that
            // name no known zone.
            instants.insert(utc_seconds(value, zones.zone_of(property, value, eventZone)));
        }
    }

    [[nodiscard]] bool covers(const Occurrence& occurrence) const {
        return instants.contains(occurrence.start) ||
               dates.contains(civil_date(occurrence.localStart));
    }
};

// The events sharing one UID: the recurring event(s) and the instances modified from them.
struct Series {
    // Can be empty, when the document holds only modified instances, and can hold several events
    // that repeat one UID.
    std::vector<icalcomponent*> masters;
    std::vector<icalcomponent*> overrides;
};

class Expansion {
public:
    Expansion(icalcomponent* calendar, const Value& calendarRecord, double now,
              const MeetingSink& yield)
        : m_calendar(calendar), m_calendarRecord(calendarRecord), m_window{now}, m_zones(calendar),
          m_yield(yield) {
        const Value* owner = calendarRecord.find("owner");
        if (owner != nullptr && owner->text() != nullptr && !owner->text()->empty()) {
            // Attendee addresses are lowered whole before the comparison, so the scheme here has
            // to be lower case too. Without an owner the address stays empty and no event counts
            // as declined.
            m_ownerAddress = "mailto:" + ascii_lower(*owner->text());
        }
    }

    void run() {
        for (const Series& series : collect_series()) {
            expand_series(series);
        }
    }

private:
    // Groups events in order of first appearance. An event without a UID gets a series of its own,
    // so unrelated ones never merge: UIDs A, B, none, A land in series 0, 1, 2 and 0.
    std::vector<Series> collect_series() const {
        std::vector<Series> series;
        std::unordered_map<std::string, std::size_t> byUid;
        for (icalcomponent* event =
                 icalcomponent_get_first_component(m_calendar, ICAL_VEVENT_COMPONENT);
             event != nullptr;
             event = icalcomponent_get_next_component(m_calendar, ICAL_VEVENT_COMPONENT)) {
            std::size_t index = series.size();
            if (const char* uid = icalcomponent_get_uid(event)) {
                // A new UID is mapped to the index the next series will get, which the test below
                // recognises as a series still to be created; a known UID returns its earlier
                // index.
                index = byUid.try_emplace(uid, series.size()).first->second;
            }
            if (index == series.size()) {
                series.emplace_back();
            }
            const bool modified =
                icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            (modified ? series[index].overrides : series[index].masters).push_back(event);
        }
        return series;
    }

    void expand_series(const Series& series) {
        icaltimezone* seriesZone = IcalZones::floating_zone();
        if (!series.masters.empty()) {
            if (icalproperty* start = icalcomponent_get_first_property(series.masters.front(),
                                                                       ICAL_DTSTART_PROPERTY)) {
                // The first recurring event's start supplies the zone for RECURRENCE-ID values
                // that carry none.
                seriesZone = m_zones.zone_of(start, icalproperty_get_dtstart(start), seriesZone);
            }
        }
        Removals replaced;
        std::vector<Occurrence> occurrences;
        // All modified instances are read before any recurring event, so `replaced` is complete
        // when it filters them. An instance moved from 10:00 to 14:00 hides the 10:00 one and is
        // listed at 14:00; a cancelled one still hides the original, although `evaluate` drops it
        // later.
        for (icalcomponent* modified : series.overrides) {
            require_readable_times(modified);
            icalproperty* id =
                icalcomponent_get_first_property(modified, ICAL_RECURRENCEID_PROPERTY);
            replaced.add(m_zones, id, icalproperty_get_recurrenceid(id), seriesZone);
            occurrences.push_back(single_occurrence(modified));
        }
        for (icalcomponent* master : series.masters) {
            add_master_occurrences(master, replaced, occurrences);
        }
        // Orders occurrences within this series only. Being stable, it keeps modified instances
        // ahead of recurring ones that start at the same instant.
        std::stable_sort(
            occurrences.begin(), occurrences.end(),
            [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
        for (const Occurrence& occurrence : occurrences) {
            evaluate(occurrence);
        }
    }

    // Reads an event's own DTSTART as an occurrence. Without a DTSTART there is nothing to place
    // in time, so the whole item fails.
    Occurrence single_occurrence(icalcomponent* event) const {
        icalproperty* startProperty =
            icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        if (startProperty == nullptr) {
            throw RowError();
        }
        Occurrence occurrence;
        occurrence.event = event;
        occurrence.localStart = icalproperty_get_dtstart(startProperty);
        occurrence.allDay = occurrence.localStart.is_date != 0;
        occurrence.zone =
            m_zones.zone_of(startProperty, occurrence.localStart, IcalZones::floating_zone());
        // The rule iterator is later started from this value, so it must carry the resolved zone
        // and not just the clock reading.
        occurrence.localStart.zone = occurrence.zone;
        occurrence.start = utc_seconds(occurrence.localStart, occurrence.zone);
        return occurrence;
    }

    void add_master_occurrences(icalcomponent* master, const Removals& replaced,
                                std::vector<Occurrence>& occurrences) {
        require_readable_times(master);
        const Occurrence first = single_occurrence(master);
        const bool hasEnd =
            icalcomponent_get_first_property(master, ICAL_DTEND_PROPERTY) != nullptr ||
            icalcomponent_get_first_property(master, ICAL_DURATION_PROPERTY) != nullptr;
        // All-day events and events without an end are dropped in every occurrence.
        if (first.allDay || !hasEnd) {
            return;
        }
        // DTSTART is an occurrence in its own right, even if the rule never lands on it. When the
        // rule does produce it again, `seen` removes the repeat.
        std::vector<Occurrence> candidates{first};
        // The library keeps the position of this walk inside the component, so nothing called from
        // these loops may look up properties of `master` with `icalcomponent_get_first_property`;
        // that would restart or redirect the loop.
        for (icalproperty* rule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY);
             rule != nullptr; rule = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY)) {
            add_rule_occurrences(first, icalproperty_get_rrule(rule), candidates);
        }
        for (icalproperty* added = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY);
             added != nullptr;
             added = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
            add_date_occurrence(first, added, candidates);
        }
        Removals excluded;
        for (icalproperty* exclusion =
                 icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY);
             exclusion != nullptr;
             exclusion = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
            excluded.add(m_zones, exclusion, icalproperty_get_exdate(exclusion), first.zone);
        }
        // The first candidate at an instant wins, in the order DTSTART, rules, added dates. An
        // added period that starts together with a rule's occurrence therefore gives way to it,
        // along with its own end. The set covers one recurring event, not the whole series.
        std::set<double> seen;
        for (const Occurrence& candidate : candidates) {
            if (m_window.contains(candidate.start) && !excluded.covers(candidate) &&
                !replaced.covers(candidate) && seen.insert(candidate.start).second) {
                occurrences.push_back(candidate);
            }
        }
    }

    void add_rule_occurrences(const Occurrence& first, icalrecurrencetype rule,
                              std::vector<Occurrence>& candidates) {
        if (rule.freq == ICAL_NO_RECURRENCE) {
            throw RowError();
        }
        // Nothing past the window is needed, so the rule ends there at the latest; that also ends
        // rules that never match again.
        double until = m_window.end() + kDay;
        if (!icaltime_is_null_time(rule.until)) {
            icaltimetype ruleEnd = rule.until;
            icaltimezone* endZone = icaltime_is_utc(ruleEnd) ? IcalZones::utc() : first.zone;
            if (ruleEnd.is_date) {
                ruleEnd.is_date = 0;
                ruleEnd.hour = 23;
                ruleEnd.minute = 59;
                ruleEnd.second = 59;
            }
            until = std::min(until, utc_seconds(ruleEnd, endZone));
        }
        if (until < first.start) {
            return;
        }
        // Rules counted in days or longer can start stepping right before the window (the
        // expander keeps their interval's phase); a COUNT needs every occurrence from the start.
        const double skipTo = m_window.start() - kDay;
        const bool skipAhead = rule.count == 0 && rule.freq >= ICAL_DAILY_RECURRENCE &&
                               rule.freq <= ICAL_YEARLY_RECURRENCE && first.start < skipTo;
        const double from = skipAhead ? skipTo : first.start;
        rule.until = utc_time(until);
        const icaltimetype resume = utc_time(skipTo);
        const auto visit = [&](icaltimetype next) {
            next.zone = first.zone;
            Occurrence occurrence = first;
            occurrence.localStart = next;
            occurrence.start = utc_seconds(next, first.zone);
            if (occurrence.start > m_window.end() + kDay) {
                return false;
            }
            if (m_window.contains(occurrence.start)) {
                candidates.push_back(occurrence);
            }
            return true;
        };
        switch (icalendar::expand_rule(rule, first.localStart, skipAhead ? &resume : nullptr,
                                       std::max(until - from, 0.0), kRecurrenceLimits, m_instances,
                                       visit)) {
        case icalendar::RuleExpansion::finished:
        case icalendar::RuleExpansion::stopped:
        case icalendar::RuleExpansion::unresumable:
            return;
        case icalendar::RuleExpansion::tooCostly:
        case icalendar::RuleExpansion::unreadable:
        case icalendar::RuleExpansion::budgetSpent:
            break;
        }
        throw RowError();
    }

    // Adds one RDATE value, either a plain start or a period. Bare dates are ignored, as all-day
    // occurrences are not listed.
    void add_date_occurrence(const Occurrence& first, icalproperty* property,
                             std::vector<Occurrence>& candidates) const {
        const icaldatetimeperiodtype added = icalproperty_get_rdate(property);
        const bool isPeriod = !icalperiodtype_is_null_period(added.period);
        const icaltimetype start = isPeriod ? added.period.start : added.time;
        if (start.is_date || icaltime_is_null_time(start)) {
            return;
        }
        Occurrence occurrence = first;
        occurrence.zone = m_zones.zone_of(property, start, first.zone);
        occurrence.localStart = start;
        occurrence.localStart.zone = occurrence.zone;
        occurrence.start = utc_seconds(start, occurrence.zone);
        if (isPeriod) {
            if (!icaltime_is_null_time(added.period.end)) {
                const icaltimetype end = added.period.end;
                occurrence.end =
                    utc_seconds(end, icaltime_is_utc(end) ? IcalZones::utc() : occurrence.zone);
            } else {
                // Here a day is a fixed 86,400 seconds, unlike the event's own DURATION in
                // `end_of`, whose days follow the wall clock.
                occurrence.end = occurrence.start + icaldurationtype_as_int(added.period.duration);
            }
        }
        candidates.push_back(occurrence);
    }

    // The end of an occurrence: its period's end, or its start moved by the event's own length
    // (DTEND less DTSTART, or DURATION with days and weeks counted on the wall clock).
    std::optional<double> end_of(const Occurrence& occurrence) const {
        if (occurrence.end) {
            return occurrence.end;
        }
        icalcomponent* event = occurrence.event;
        if (icalproperty* endProperty =
                icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
            // Present for any event that gets here, because `single_occurrence` throws without it.
            icalproperty* startProperty =
                icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
            const icaltimetype start = icalproperty_get_dtstart(startProperty);
            const icaltimetype end = icalproperty_get_dtend(endProperty);
            icaltimezone* startZone =
                m_zones.zone_of(startProperty, start, IcalZones::floating_zone());
            // Measured between the event's own start and end, each in its own zone, then applied
            // to every occurrence: 10:00 to 11:30 adds 5,400 seconds. An end without a zone is
            // read in the start's zone.
            const double length = utc_seconds(end, m_zones.zone_of(endProperty, end, startZone)) -
                                  utc_seconds(start, startZone);
            return occurrence.start + length;
        }
        if (icalproperty* lengthProperty =
                icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
            const icaldurationtype length = icalproperty_get_duration(lengthProperty);
            const int sign = length.is_neg ? -1 : 1;
            icaltimetype wallClock = occurrence.localStart;
            // Days move the clock reading and the rest is added as exact seconds. From 10:00 on
            // the day before clocks go forward, P1D ends at 10:00 the next day, 23 hours later,
            // while PT24H ends at 11:00.
            icaltime_adjust(&wallClock, sign * nominal_days(length), 0, 0, 0);
            const double exact = static_cast<double>(length.hours) * 3600.0 +
                                 static_cast<double>(length.minutes) * 60.0 +
                                 static_cast<double>(length.seconds);
            return utc_seconds(wallClock, occurrence.zone) + sign * exact;
        }
        // Reached by modified instances with neither DTEND nor DURATION, which `evaluate` then
        // drops; recurring events without an end were turned away earlier.
        return std::nullopt;
    }

    bool declined_by_owner(icalcomponent* event) const {
        if (m_ownerAddress.empty()) {
            return false;
        }
        for (icalproperty* attendee =
                 icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY);
             attendee != nullptr;
             attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
            const char* address = icalproperty_get_attendee(attendee);
            if (address == nullptr || ascii_lower(address) != m_ownerAddress) {
                continue;
            }
            const icalparameter* status =
                icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
            // A matching attendee who has not declined does not end the search, so a later entry
            // for the same address can still decline.
            if (status != nullptr && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED) {
                return true;
            }
        }
        return false;
    }

    static std::string title_of(icalcomponent* event) {
        if (const char* summary = icalcomponent_get_summary(event)) {
            return summary;
        }
        // A SUMMARY written without a value is an empty title, not a missing one.
        return icalendar::RemovedProperties(event).contains("SUMMARY") ? std::string() : "Meeting";
    }

    static std::string link_text_of(icalcomponent* event) {
        icalproperty* url = icalcomponent_get_first_property(event, ICAL_URL_PROPERTY);
        const char* parts[] = {url != nullptr ? icalproperty_get_url(url) : nullptr,
                               icalcomponent_get_description(event),
                               icalcomponent_get_location(event)};
        std::string text;
        // The separator is added even for a missing part, so neighbouring texts cannot run
        // together into one link. An event with only the location "Room 4" gives two line breaks
        // and then "Room 4".
        for (std::size_t i = 0; i < std::size(parts); ++i) {
            if (i > 0) {
                text += '\n';
            }
            if (parts[i] != nullptr) {
                text += parts[i];
            }
        }
        return text;
    }

    // Last gate before the sink, shared by modified and recurring occurrences.
    void evaluate(const Occurrence& occurrence) const {
        icalcomponent* event = occurrence.event;
        if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED || occurrence.allDay) {
            return;
        }
        const std::optional<double> end = end_of(occurrence);
        // The window is tested again because modified instances arrive unfiltered, wherever they
        // were moved to.
        if (!end || declined_by_owner(event) || !m_window.contains(occurrence.start)) {
            return;
        }
        const char* uid = icalcomponent_get_uid(event);
        if (uid == nullptr) {
            // A UID written without a value is an empty identifier, not a missing one.
            if (!icalendar::RemovedProperties(event).contains("UID")) {
                // Thrown only once an occurrence has passed the checks above, so a cancelled or
                // out-of-window event without a UID does not fail the item.
                throw RowError();
            }
            uid = "";
        }
        const std::string title = title_of(event);
        const std::string linkText = link_text_of(event);
        m_yield(
            make_cache_meeting({uid, title, occurrence.start, *end, linkText}, m_calendarRecord));
    }

    icalcomponent* m_calendar;
    const Value& m_calendarRecord;
    CalendarWindow m_window;
    IcalZones m_zones;
    const MeetingSink& m_yield;
    std::string m_ownerAddress;
    icalendar::InstanceBudget m_instances{kRecurrenceInstanceLimit};
};

} // namespace

// Meetings reach `yield` as each series is finished, so a RowError from a later series can follow
// meetings already handed over.
void expand_ics(std::string_view raw, const Value& calendar, double now, const MeetingSink& yield) {
    const std::optional<std::string> text = decompress(raw);
    // The parser takes a C string and would silently stop at an embedded NUL, expanding only part
    // of the document.
    if (!text || text->find('\0') != std::string::npos) {
        throw RowError();
    }
    const icalendar::Component root = icalendar::parse_document(text->c_str());
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) {
        throw RowError();
    }
    // `root` owns the component that the expansion and its zones point into, so it has to live
    // until `run` returns.
    Expansion(root.get(), calendar, now, yield).run();
}

} // namespace agendafetch
