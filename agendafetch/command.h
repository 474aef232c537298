#pragma once

#include "agendafetch/snapshot.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendafetch {

struct CommandResult {
    int status = 0;
    // The snapshot, when no sink took it: ASCII JSON without a trailing newline. Empty on failure.
    std::string output;
    // On failure, the failure word and a newline.
    std::string error;
};

// One run of the program. `arguments` are those after the program name: exactly one is the
// database path, any other count means the default location. `input` is all of standard input: an
// empty text or a JSON array of excluded calendar option ids. `now` fixes the moment of the read;
// `helperThreads` the threads that decode beside the calling one (see ReadRequest). The snapshot
// goes to `output` piece by piece once the read has succeeded; a sink that throws fails the run
// (read_failed) with part of the snapshot written.
[[nodiscard]] CommandResult run_command(const std::vector<std::string>& arguments,
                                        std::string_view input, const OutputSink& output,
                                        std::optional<double> now = std::nullopt,
                                        std::optional<unsigned> helperThreads = std::nullopt);

// The same run with the snapshot collected in the result's `output`.
[[nodiscard]] CommandResult run_command(const std::vector<std::string>& arguments,
                                        std::string_view input,
                                        std::optional<double> now = std::nullopt,
                                        std::optional<unsigned> helperThreads = std::nullopt);

// The helper-thread count that tests and benchmarks set in AGENDAFETCH_HELPER_THREADS: a decimal
// number up to 64. Nullopt (the machine decides) when the variable is absent or anything else.
[[nodiscard]] std::optional<unsigned> helper_threads_from(const char* variable);

} // namespace agendafetch
