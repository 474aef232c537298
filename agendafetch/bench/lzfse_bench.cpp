// Decode throughput on the reference vectors, and what one small calendar item costs in time and
// memory next to a buffer of the full 8,000,000-byte capacity.
#include "agendafetch/lzfse.h"
#include "lzfse_bench_allocations.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

std::string fixture(const std::string& name) {
    std::ifstream file(std::string(LZFSE_FIXTURES_DIR) + "/" + name, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read fixture " + name);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void BM_Decode(benchmark::State& state, const std::string& name) {
    const std::string input = fixture(name + ".lzfse");
    std::string output;
    std::size_t length = 0;
    for (auto _ : state) {
        length = agendafetch::lzfse_decode(input, output, agendafetch::kDecompressCapacity);
        benchmark::DoNotOptimize(output.data());
    }
    if (length == 0) {
        state.SkipWithError("refused");
        return;
    }
    const auto bytes = static_cast<double>(length) * static_cast<double>(state.iterations());
    state.counters["decoded_bytes"] = static_cast<double>(length);
    state.counters["MB_per_s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

// The cache reader's path for one small item: the time, and the largest allocation it makes.
void BM_DecompressSmallItem(benchmark::State& state) {
    const std::string input = fixture("ical-2k.lzfse");
    reset_largest_allocation();
    for (auto _ : state) {
        auto text = agendafetch::decompress(input);
        benchmark::DoNotOptimize(text);
    }
    state.counters["largest_allocation_bytes"] = static_cast<double>(largest_allocation());
}

// For comparison: what a fresh, zero-filled buffer of the full capacity would cost per item.
void BM_FullCapacityBuffer(benchmark::State& state) {
    reset_largest_allocation();
    for (auto _ : state) {
        std::string buffer(agendafetch::kDecompressCapacity, '\0');
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["largest_allocation_bytes"] = static_cast<double>(largest_allocation());
}

BENCHMARK_CAPTURE(BM_Decode, text_8000000, std::string("text-8000000"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, mixed_1_5m, std::string("mixed-1.5m"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, ical_200k, std::string("ical-200k"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Decode, far_repeat_260k, std::string("far-repeat-260k"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Decode, run_256k, std::string("run-256k"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Decode, prose_4095_lzvn, std::string("prose-4095"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecompressSmallItem)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullCapacityBuffer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
