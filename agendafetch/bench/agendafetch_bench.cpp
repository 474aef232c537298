// Whole runs of the built agendafetch over generated caches of 5,000, 20,000 and 80,000 calendar
// items: wall time and the child's peak resident memory, as the application would see them.
//
// Each cache holds 90% plain items spread over the 30 days before and after now (about a quarter
// fall into the 14-day window) and 10% recurring items with raw iCalendar data (weekly, daily and
// monthly rules in zones with their VTIMEZONE, an exclusion and a moved instance each), half of
// them stored in LZFSE stored blocks.
#include "agendafetch/tests/archive_writer.h"
#include "agendafetch/tests/cache_fixture.h"
#include "agendafetch/tests/child_process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using namespace agendafetch;
using namespace agendafetch::testing;

const char* const kBerlinZone =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nX-LIC-LOCATION:Europe/Berlin\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
    "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
    "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

std::string ical_stamp(double unixSeconds, bool utc) {
    const auto seconds = static_cast<std::time_t>(unixSeconds);
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    char text[32];
    std::strftime(text, sizeof text, utc ? "%Y%m%dT%H%M%SZ" : "%Y%m%dT%H%M%S", &fields);
    return text;
}

std::string description(int index) {
    return "DESCRIPTION:Weekly sync of team " + std::to_string(index % 97) +
           ".\\n\\nJoin Zoom Meeting\\nhttps://us02web.zoom.us/j/8" +
           std::to_string(100000000 + index) +
           "?pwd=Qm9vbXN0aWNrIGJlbmNobWFyaw\\n\\nMeeting ID: 8" +
           std::to_string(100000000 + index) +
           "\\nPasscode: 251373\\n\\nOne tap mobile\\n+16465588656\\,\\,81000#\\,\\,\\,\\,*251373# "
           "US\r\n";
}

std::string recurring_ics(int index, double now) {
    static const char* const rules[] = {"FREQ=WEEKLY;BYDAY=MO,WE",
                                        "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", "FREQ=WEEKLY;INTERVAL=2",
                                        "FREQ=MONTHLY;BYDAY=2TU"};
    // First occurrence one to three years back, at a wall-clock hour in Berlin.
    const double first = now - 86400.0 * (365 + index % 730) + 3600.0 * (index % 9);
    const std::string start = ical_stamp(first, false);
    const std::string uid = "bench-series-" + std::to_string(index) + "@example.com";
    std::string ics =
        "BEGIN:VCALENDAR\r\nPRODID:-//Example Corp//Team Calendar 4.2//EN\r\nVERSION:2.0\r\n";
    ics += kBerlinZone;
    ics += "BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Berlin:" + start + "\r\n";
    ics += "DTEND;TZID=Europe/Berlin:" + ical_stamp(first + 1800, false) + "\r\n";
    ics += std::string("RRULE:") + rules[index % 4] + "\r\n";
    ics += "EXDATE;TZID=Europe/Berlin:" + ical_stamp(first + 7 * 86400.0, false) + "\r\n";
    ics +=
        "UID:" + uid + "\r\nSUMMARY:Series " + std::to_string(index) + "\r\n" + description(index);
    for (int attendee = 0; attendee < 5; ++attendee) {
        ics += "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=Person " +
               std::to_string(attendee) + ":mailto:person" + std::to_string(attendee) +
               "@example.com\r\n";
    }
    ics += "LOCATION:Room " + std::to_string(index % 40) + "\r\nSTATUS:CONFIRMED\r\nEND:VEVENT\r\n";
    // One instance moved by an hour; if it is not an occurrence it stands alone.
    const double moved = first + 86400.0 * 7 * (52 + index % 60);
    ics += "BEGIN:VEVENT\r\nRECURRENCE-ID;TZID=Europe/Berlin:" + ical_stamp(moved, false) + "\r\n";
    ics += "DTSTART;TZID=Europe/Berlin:" + ical_stamp(moved + 3600, false) + "\r\n";
    ics += "DTEND;TZID=Europe/Berlin:" + ical_stamp(moved + 5400, false) + "\r\n";
    ics +=
        "UID:" + uid + "\r\nSUMMARY:Series " + std::to_string(index) + " (moved)\r\nEND:VEVENT\r\n";
    return ics + "END:VCALENDAR\r\n";
}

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
        people.push_back(
            dict({{"emailAddress", text("person" + std::to_string(i) + "@example.com")},
                  {"name", text("Person " + std::to_string(i + index % 7))},
                  {"status", Value(std::int64_t{i % 3})}}));
    }
    return Value(std::move(people));
}

std::unique_ptr<CacheFixture> build_cache(int items, double now) {
    auto cache = std::make_unique<CacheFixture>();
    std::mt19937 random(static_cast<unsigned>(items));
    std::uniform_real_distribution<double> offset(-30 * 86400.0, 30 * 86400.0);
    cache->begin();
    for (const char* calendar : {"work", "team", "private"}) {
        cache->add_calendar(calendar, std::string("Calendar ") + calendar, "me@example.com");
    }
    const char* calendars[] = {"work", "team", "private"};
    for (int index = 0; index < items; ++index) {
        const bool recurring = index % 10 == 0;
        ItemRecord record;
        record.identifier = "bench-item-" + std::to_string(index);
        record.title = "Meeting " + std::to_string(index);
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
            const std::string ics = recurring_ics(index, now);
            item.raw = (index / 10) % 2 == 0 ? stored_block(ics) : ics;
        }
        cache->add_item(item);
    }
    cache->commit();
    return cache;
}

void WholeRun(benchmark::State& state) {
    static std::map<int, std::unique_ptr<CacheFixture>> caches;
    const int items = static_cast<int>(state.range(0));
    const double now = static_cast<double>(std::time(nullptr));
    auto& cache = caches[items];
    if (!cache) {
        cache = build_cache(items, now);
    }
    ChildRun run;
    run.program = AGENDAFETCH_BINARY;
    run.arguments = {cache->path()};
    run.environment = {"HOME=" + cache->folder(), "PATH=/usr/bin:/bin", "TZ=Asia/Jerusalem"};
    run.input = "[]";
    run.timeoutSeconds = 60;
    long peak = 0;
    double cpu = 0;
    std::size_t outputBytes = 0;
    for (auto _ : state) {
        const ChildResult result = run_child(run);
        if (result.status != 0) {
            state.SkipWithError(("agendafetch failed: " + result.error).c_str());
            return;
        }
        state.SetIterationTime(result.wallSeconds);
        peak = std::max(peak, result.peakResidentKilobytes);
        cpu += result.cpuSeconds;
        outputBytes = result.output.size();
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
    // Wall time suffers from whatever else the machine runs; the child's own CPU time less so.
    state.counters["cpu_ms"] = 1000.0 * cpu / static_cast<double>(state.iterations());
    state.counters["output_MB"] = static_cast<double>(outputBytes) / 1e6;
    state.counters["items"] = items;
}

BENCHMARK(WholeRun)->Arg(5000)->Arg(20000)->Arg(80000)->UseManualTime()->Iterations(5)->Unit(
    benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
