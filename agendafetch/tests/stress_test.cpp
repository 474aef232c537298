// The built program, run many times over a cache whose recurring items use several dozen time
// zones, with helper threads decoding beside the calling one: no run may die of a signal. Races
// between the threads in the libraries' first-use set-up show up here as the odd crashed run.
// AGENDAFETCH_STRESS_RUNS sets the number of runs: the default keeps the test well inside its
// time limit on a busy machine and under the sanitizers; a few hundred make a deeper check.
#include "agendafetch/tests/child_process.h"
#include "agendafetch/tests/generated_cache.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace agendafetch::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// A sanitized program runs several times slower.
constexpr int kDefaultRuns = 10;
#else
constexpr int kDefaultRuns = 50;
#endif

int stress_runs() {
    const char* variable = std::getenv("AGENDAFETCH_STRESS_RUNS");
    int runs = 0;
    if (variable == nullptr) {
        return kDefaultRuns;
    }
    const std::string_view text(variable);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), runs);
    return error == std::errc() && end == text.data() + text.size() && runs > 0 ? runs
                                                                                : kDefaultRuns;
}

TEST(AgendafetchStress, NoRunWithHelperThreadsDiesOfASignal) {
    // Few items, so that a run is mostly the start-up where the threads first meet, and all of
    // them with raw iCalendar data in zones of their own, so that every thread's first item parses
    // a document and looks its zones up.
    const auto cache = generated_cache({.items = 80,
                                        .now = static_cast<double>(std::time(nullptr)),
                                        .recurringEvery = 1,
                                        .zones = many_zone_names()});
    const int runs = stress_runs();
    int signalled = 0;
    int failed = 0;
    std::string lastError;
    for (int run = 0; run < runs; ++run) {
        ChildRun child;
        child.program = AGENDAFETCH_BINARY;
        child.arguments = {cache->path()};
        // One to four helpers: more threads than cores makes the threads' first steps interleave
        // in more ways.
        child.environment = {"HOME=" + cache->folder(), "PATH=/usr/bin:/bin", "TZ=Asia/Jerusalem",
                             "AGENDAFETCH_HELPER_THREADS=" + std::to_string(1 + run % 4)};
        child.input = "[]";
        child.timeoutSeconds = 60;
        const ChildResult result = run_child(child);
        if (result.signal != 0) {
            ++signalled;
            lastError = "signal " + std::to_string(result.signal);
        } else if (result.status != 0) {
            ++failed;
            lastError = result.error;
        }
    }
    EXPECT_EQ(signalled, 0) << "of " << runs << " runs; last: " << lastError;
    EXPECT_EQ(failed, 0) << "of " << runs << " runs; last: " << lastError;
}

} // namespace
} // namespace agendafetch::testing
