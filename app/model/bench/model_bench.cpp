// Main-thread cost of the model's two cycles at a thousand meetings: one refresh (the sources
// answer at once, no server) and one pass of the alert cycle.

#include "app/model/app_model.h"
#include "model_fakes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr double kNow = 1'900'000'000;
constexpr int kMeetings = 1000;

// A thousand upcoming meetings, every other one with a video link, all further away than the
// phone window so the pass only decides.
QList<Meeting> upcoming() {
    QList<Meeting> meetings;
    for (int i = 0; i < kMeetings; ++i) {
        const double start = kNow + 600 + i * 60;
        meetings.append(Meeting{
            *Meeting::identity(QStringLiteral("bench-%1").arg(i), start),
            QStringLiteral("Meeting %1").arg(i), start, start + 1800, QStringLiteral("Work"),
            i % 2 ? std::optional<QString>(QStringLiteral("https://zoom.us/j/%1").arg(i))
                  : std::nullopt,
            QStringLiteral("fantastical"), false, false});
    }
    return meetings;
}

struct Bench {
    QTemporaryDir folder;
    std::unique_ptr<AppModel> model;

    Bench() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        AppServices services;
        services.clock = std::make_unique<ManualClock>(kNow);
        services.settings = std::make_unique<Settings>();
        services.secrets = std::make_unique<FakeSecrets>(std::make_shared<SecretValues>());
        services.calendar = std::make_unique<FakeCalendar>();
        auto fantastical = std::make_unique<FakeFantastical>();
        fantastical->snapshot = FantasticalSnapshot{upcoming(), {}, 0, kNow, kNow};
        services.fantastical = std::move(fantastical);
        services.panels = std::make_unique<FakePanels>(std::make_shared<PanelLog>());
        services.sound = std::make_unique<FakeSound>(std::make_shared<int>(0));
        services.activity =
            std::make_unique<SystemActivity>(QDBusConnection(QStringLiteral("none")));
        services.wake = std::make_unique<SystemWake>(QDBusConnection(QStringLiteral("none")));
        services.ledgerPath = folder.filePath(QStringLiteral("acknowledgments.json"));
        services.tickInterval = std::chrono::hours(1);
        model = std::make_unique<AppModel>(std::move(services), false);
        // Without a server and with a source that answers at once, a refresh ends before it
        // returns.
        model->refresh();
    }
};

void BM_Refresh(benchmark::State& state) {
    Bench bench;
    for (auto _ : state)
        bench.model->refresh();
    state.counters["candidates"] = double(bench.model->calendarEvents().size());
    state.counters["scheduled"] = double(bench.model->scheduledMeetings().size());
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

void BM_Tick(benchmark::State& state) {
    Bench bench;
    for (auto _ : state)
        bench.model->tick();
    state.counters["scheduled"] = double(bench.model->scheduledMeetings().size());
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

// The first pass after a refresh works out afresh which meetings may alert.
void BM_TickAfterRefresh(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.model->refresh();
        state.ResumeTiming();
        bench.model->tick();
    }
}
BENCHMARK(BM_TickAfterRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
