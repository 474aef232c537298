#include "agendafetch/tests/generated_cache.h"

#include "agendafetch/tests/archive_writer.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace agendafetch::testing {

namespace {

const char* const kBerlinZone =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nX-LIC-LOCATION:Europe/Berlin\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
    "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
    "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

// A zone of its own name, `minutes` east of UTC with an hour's summer shift, as some servers write
// for zones they do not name after the database.
std::string custom_zone(const std::string& name, int minutes) {
    char standard[8];
    char summer[8];
    std::snprintf(standard, sizeof standard, "+%02d%02d", minutes / 60, minutes % 60);
    std::snprintf(summer, sizeof summer, "+%02d%02d", (minutes + 60) / 60, (minutes + 60) % 60);
    return "BEGIN:VTIMEZONE\r\nTZID:" + name + "\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:" + standard +
           "\r\nTZOFFSETTO:" + summer +
           "\r\nDTSTART:16010325T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
           "END:DAYLIGHT\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:" +
           summer + "\r\nTZOFFSETTO:" + standard +
           "\r\nDTSTART:16011028T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
           "END:STANDARD\r\nEND:VTIMEZONE\r\n";
}

// The digits are those of UTC but carry no Z. Callers put a TZID before them, so a reader takes
// them as wall-clock time in that zone: 1710936000 becomes 20240320T120000, noon there.
std::string ical_stamp(double unixSeconds) {
    const auto seconds = static_cast<std::time_t>(unixSeconds);
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &fields);
    return text;
}

std::string description(int index) {
    // The doubled backslashes put iCalendar escapes for line breaks and commas into the value;
    // only the final \r\n is a real line end.
    return "DESCRIPTION:Weekly sync of team " + std::to_string(index % 97) +
           ".\\n\\nJoin Zoom Meeting\\nhttps://us02web.zoom.us/j/8" +
           std::to_string(100000000 + index) +
           "?pwd=Qm9vbXN0aWNrIGJlbmNobWFyaw\\n\\nMeeting ID: 8" +
           std::to_string(100000000 + index) +
           "\\nPasscode: 251373\\n\\nOne tap mobile\\n+16465588656\\,\\,81000#\\,\\,\\,\\,*251373# "
           "US\r\n";
}

// Quotes, a backslash, a tab, a control character, DEL, Latin, Hebrew, CJK and an emoji.
std::string unusual_name(int index) {
    // The index at the end keeps names distinct. A hex escape takes in every hex digit after it,
    // so take care which character follows one when editing.
    return "Re\xC3\xBCnion \"Q" + std::to_string(index % 4) +
           "\" \\ \t\x01\x7F \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE4\xBC\x9A\xE8\xAD\xB0 "
           "\xF0\x9F\x8E\x89 /" +
           std::to_string(index);
}

// The offices whose zones a rich series' file defines, besides Berlin.
const char* const kOfficeZones[] = {"Custom/Harbour", "Custom/Valley", "Custom/Ridge"};

// A meeting's agenda as a long-running series accumulates it: a few kilobytes of notes after the
// joining details, in one DESCRIPTION folded at 75 octets as servers write long lines.
std::string with_long_agenda(const std::string& descriptionLine) {
    std::string line = descriptionLine.substr(0, descriptionLine.size() - 2);
    for (int point = 0; point < 40; ++point) {
        line += "\\n" + std::to_string(point + 1) + ". Status of work stream " +
                std::to_string(point % 13) +
                "\\, open questions\\, owners and the dates agreed last time";
    }
    std::string folded;
    for (std::size_t at = 0; at < line.size(); at += 74) {
        folded += (at == 0 ? "" : "\r\n ") + line.substr(at, 74);
    }
    return folded + "\r\n";
}

std::string recurring_ics(int index, double now, const std::string& zone, bool unusual, bool rich) {
    static const char* const rules[] = {"FREQ=WEEKLY;BYDAY=MO,WE",
                                        "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", "FREQ=WEEKLY;INTERVAL=2",
                                        "FREQ=MONTHLY;BYDAY=2TU"};
    // First occurrence one to three years back, at a wall-clock hour in the zone.
    const double first = now - 86400.0 * (365 + index % 730) + 3600.0 * (index % 9);
    const std::string start = ical_stamp(first);
    const std::string uid = "bench-series-" + std::to_string(index) + "@example.com";
    const std::string name = unusual ? unusual_name(index) : "Series " + std::to_string(index);
    std::string ics =
        "BEGIN:VCALENDAR\r\nPRODID:-//Example Corp//Team Calendar 4.2//EN\r\nVERSION:2.0\r\n";
    if (rich) {
        ics += kBerlinZone;
        for (std::size_t office = 0; office < std::size(kOfficeZones); ++office) {
            ics += custom_zone(kOfficeZones[office], 60 * static_cast<int>(office + 2));
        }
    } else if (zone == "Europe/Berlin") {
        ics += kBerlinZone;
    } else if (zone.starts_with("Custom/")) {
        ics += custom_zone(zone, 60 + 15 * (index % 4));
    }
    const std::string tzid = ";TZID=" + zone + ":";
    ics += "BEGIN:VEVENT\r\nDTSTART" + tzid + start + "\r\n";
    ics += "DTEND" + tzid + ical_stamp(first + 1800) + "\r\n";
    ics += std::string("RRULE:") + rules[index % 4] + "\r\n";
    ics += "EXDATE" + tzid + ical_stamp(first + 7 * 86400.0) + "\r\n";
    // The week of the window's start, counted from the first occurrence.
    const int weeksToNow = static_cast<int>((now - first) / (7 * 86400.0));
    if (rich) {
        // Holidays and absences: a dozen weeks around the window, in one list.
        std::string dates;
        for (int week = -6; week < 6; week += 1) {
            dates += (dates.empty() ? "" : ",") +
                     ical_stamp(first + 7 * 86400.0 * (weeksToNow + 2 * week + 1));
        }
        ics += "EXDATE" + tzid + dates + "\r\n";
    }
    ics += "UID:" + uid + "\r\nSUMMARY:" + name + "\r\n" +
           (rich ? with_long_agenda(description(index)) : description(index));
    for (int attendee = 0; attendee < (rich ? 30 : 5); ++attendee) {
        ics += "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=Person " +
               std::to_string(attendee) + ":mailto:person" + std::to_string(attendee) +
               "@example.com\r\n";
    }
    ics += "LOCATION:Room " + std::to_string(index % 40) + "\r\nSTATUS:CONFIRMED\r\nEND:VEVENT\r\n";
    // One instance moved by an hour; if it is not an occurrence it stands alone.
    const double moved = first + 86400.0 * 7 * (52 + index % 60);
    ics += "BEGIN:VEVENT\r\nRECURRENCE-ID" + tzid + ical_stamp(moved) + "\r\n";
    ics += "DTSTART" + tzid + ical_stamp(moved + 3600) + "\r\n";
    ics += "DTEND" + tzid + ical_stamp(moved + 5400) + "\r\n";
    ics += "UID:" + uid + "\r\nSUMMARY:" + name + " (moved)\r\nEND:VEVENT\r\n";
    if (rich) {
        // Instances around the window moved to another office's morning.
        for (int week = -4; week <= 4; week += 2) {
            const double original = first + 7 * 86400.0 * (weeksToNow + week);
            const std::string office =
                kOfficeZones[static_cast<std::size_t>(index + week + 4) % std::size(kOfficeZones)];
            ics += "BEGIN:VEVENT\r\nRECURRENCE-ID" + tzid + ical_stamp(original) + "\r\n";
            ics += "DTSTART;TZID=" + office + ":" + ical_stamp(original + 7200) + "\r\n";
            ics += "DTEND;TZID=" + office + ":" + ical_stamp(original + 9000) + "\r\n";
            ics += "UID:" + uid + "\r\nSUMMARY:" + name + " (week " + std::to_string(week) +
                   ")\r\n" + description(index + week) + "END:VEVENT\r\n";
        }
    }
    return ics + "END:VCALENDAR\r\n";
}

// Frames the text as LZFSE does a block it leaves uncompressed: a marker, the length as four bytes
// with the lowest first, the bytes and an end marker. A length of 300 is written as 2C 01 00 00,
// and the size must fit in 32 bits.
std::string stored_block(const std::string& plain) {
    std::string stream = "bvx-";
    for (int shift = 0; shift < 32; shift += 8) {
        stream += static_cast<char>((plain.size() >> shift) & 0xFF);
    }
    return stream + plain + "bvx$";
}

Value attendees(int index) {
    Value::Array people;
    for (int i = 0; i < 4; ++i) {
        // Addresses are the same for every item, while names shift with the index: for index 9
        // person0 is called Person 2. The status runs 0, 1, 2, 0.
        people.push_back(
            dict({{"emailAddress", text("person" + std::to_string(i) + "@example.com")},
                  {"name", text("Person " + std::to_string(i + index % 7))},
                  {"status", Value(std::int64_t{i % 3})}}));
    }
    return Value(std::move(people));
}

} // namespace

std::unique_ptr<CacheFixture> generated_cache(const GeneratedCacheOptions& options) {
    auto cache = std::make_unique<CacheFixture>();
    std::mt19937 random(static_cast<unsigned>(options.items));
    std::uniform_real_distribution<double> offset(-30 * 86400.0, 30 * 86400.0);
    const double now = options.now;
    cache->begin();
    for (const char* calendar : {"work", "team", "private"}) {
        cache->add_calendar(calendar, std::string("Calendar ") + calendar, "me@example.com");
    }
    const char* calendars[] = {"work", "team", "private"};
    for (int index = 0; index < options.items; ++index) {
        const bool recurring = index % options.recurringEvery == 0;
        const bool unusual = options.unusualText && index % 7 == 3;
        ItemRecord record;
        record.identifier = "bench-item-" + std::to_string(index);
        record.title = unusual ? unusual_name(index) : "Meeting " + std::to_string(index);
        record.start = recurring ? now - 86400.0 * 400 : now + offset(random);
        record.end = record.start + 1800;
        record.notes = index % 3 == 0
                           ? "Join https://meet.google.com/abc-defg-" + std::to_string(index % 1000)
                           : "Agenda in the shared document.";
        record.location = "Room " + std::to_string(index % 40);
        Value archived = with(item_value(record), "attendees", attendees(index));
        archived = with(archived, "lastModifiedDate", date(now - 86400));
        CacheItem item;
        item.data = keyed_archive(archived);
        item.start = record.start;
        item.calendarIdentifier = calendars[index % 3];
        item.recurring = recurring;
        if (recurring) {
            const int series = index / options.recurringEvery;
            const std::string& zone =
                options.zones[static_cast<std::size_t>(series) % options.zones.size()];
            const std::string ics = recurring_ics(index, now, zone, unusual, options.richSeries);
            item.raw = series % 2 == 0 ? stored_block(ics) : ics;
        }
        cache->add_item(item);
    }
    cache->commit();
    return cache;
}

std::vector<std::string> many_zone_names() {
    // The Custom/ prefix and Europe/Berlin are what recurring_ics tests for when it embeds a
    // definition, so renaming them changes which path is taken. With 36 names, an even number, a
    // zone meets the same storage form each time the list comes round.
    return {"America/New_York",  "America/Chicago",     "America/Denver",  "America/Los_Angeles",
            "America/Sao_Paulo", "America/Mexico_City", "America/Toronto", "America/Anchorage",
            "Europe/London",     "Europe/Paris",        "Europe/Moscow",   "Europe/Istanbul",
            "Europe/Kyiv",       "Europe/Lisbon",       "Africa/Cairo",    "Africa/Johannesburg",
            "Africa/Lagos",      "Asia/Tokyo",          "Asia/Kolkata",    "Asia/Shanghai",
            "Asia/Singapore",    "Asia/Dubai",          "Asia/Tehran",     "Asia/Kathmandu",
            "Asia/Jerusalem",    "Australia/Sydney",    "Australia/Perth", "Pacific/Auckland",
            "Pacific/Honolulu",  "Pacific/Chatham",     "Atlantic/Azores", "America/St_Johns",
            "Custom/Harbour",    "Custom/Valley",       "Europe/Berlin",   "Custom/Ridge"};
}

} // namespace agendafetch::testing
