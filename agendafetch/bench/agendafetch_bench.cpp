// Whole runs of the built agendafetch over generated caches of 5,000, 20,000 and 80,000 calendar
// items (every tenth one recurring with raw iCalendar data, see generated_cache.h): wall time, the
// child's CPU time and peak resident memory, as the application would see them; once with the
// helper threads the machine allows and once with the calling thread alone; and 20,000 items
// whose series are rich (several VTIMEZONEs, EXDATE lists, moved instances, long agendas).
#include "agendafetch/tests/child_process.h"
#include "agendafetch/tests/generated_cache.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace agendafetch::testing;

void WholeRun(benchmark::State& state) {
    static std::map<std::pair<int, bool>, std::unique_ptr<CacheFixture>> caches;
    const int items = static_cast<int>(state.range(0));
    const bool helpers = state.range(1) != 0;
    const bool rich = state.range(2) != 0;
    auto& cache = caches[{items, rich}];
    if (!cache) {
        cache = generated_cache(
            {.items = items, .now = static_cast<double>(std::time(nullptr)), .richSeries = rich});
    }
    ChildRun run;
    run.program = AGENDAFETCH_BINARY;
    run.arguments = {cache->path()};
    run.environment = {"HOME=" + cache->folder(), "PATH=/usr/bin:/bin", "TZ=Asia/Jerusalem"};
    if (!helpers) {
        run.environment.emplace_back("AGENDAFETCH_HELPER_THREADS=0");
    }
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

BENCHMARK(WholeRun)
    ->ArgNames({"items", "helpers", "rich"})
    ->ArgsProduct({{5000, 20000, 80000}, {1, 0}, {0}})
    ->Args({20000, 1, 1})
    ->Args({20000, 0, 1})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
