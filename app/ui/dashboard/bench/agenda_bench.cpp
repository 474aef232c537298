// The agenda's recomputation over 1,000 calendar events: candidates, days and the next alert, and
// the update of the day lists that views show. Run by hand; prints figures.

#include "app/ui/dashboard/agenda_day_list.h"
#include "app/ui/dashboard/agenda_rules.h"

#include <benchmark/benchmark.h>

namespace {

AlertRecord acknowledgedRecord() {
    AlertRecord record;
    record.acknowledged = true;
    return record;
}

constexpr double now = 1'900'000'000;

// Events spread over the next 14 days, every third with a video link, a few acknowledged.
struct Events {
    QList<Meeting> meetings;
    QHash<QString, bool> overrides;
    QHash<QString, AlertRecord> records;
};

const Events& events() {
    static const Events made = [] {
        Events e;
        for (int i = 0; i < 1000; ++i) {
            Meeting m;
            m.id = QStringLiteral("event-%1").arg(i);
            m.title = QStringLiteral("Meeting %1 about topic %2").arg(i).arg(i % 37);
            m.start = now - 60 + i * 1200.0;
            m.end = m.start + 1800;
            m.calendar = i % 5 == 0 ? QStringLiteral("Design team") : QStringLiteral("Work");
            if (i % 3 == 0)
                m.joinURL = QStringLiteral("https://zoom.us/j/%1").arg(5550000 + i);
            m.source = QStringLiteral("fantastical");
            e.meetings.append(m);
            if (i % 7 == 0)
                e.records.insert(m.id, acknowledgedRecord());
            if (i % 11 == 0)
                e.overrides.insert(m.id, true);
        }
        return e;
    }();
    return made;
}

void agendaRecompute(benchmark::State& state, bool browse, QString search) {
    const Events& e = events();
    for (auto _ : state) {
        auto agenda =
            AgendaRules::build(e.meetings, browse, now, 336, search, e.overrides, e.records);
        benchmark::DoNotOptimize(agenda);
    }
    state.SetItemsProcessed(state.iterations() * e.meetings.size());
}
BENCHMARK_CAPTURE(agendaRecompute, schedule, false, QString())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(agendaRecompute, browseWithSearch, true, QStringLiteral("design"))
    ->Unit(benchmark::kMicrosecond);

// The recomputation and the day lists as a view holds them: the same days again update rows in
// place (the 30-second refresh), other days rebuild them.
void agendaListsUpdate(benchmark::State& state) {
    const Events& e = events();
    AgendaDayList days;
    days.setStatusRules([&](const Meeting& m) { return !e.records.value(m.id).acknowledged; },
                        [&](const Meeting& m) { return e.records.value(m.id).acknowledged; });
    for (auto _ : state) {
        const auto agenda =
            AgendaRules::build(e.meetings, false, now, 336, {}, e.overrides, e.records);
        days.setDays(agenda.days, now);
    }
}
BENCHMARK(agendaListsUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
