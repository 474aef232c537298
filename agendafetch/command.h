#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendafetch {

struct CommandResult {
    int status = 0;
    // The snapshot: ASCII JSON without a trailing newline. Empty on failure.
    std::string output;
    // On failure, the failure word and a newline.
    std::string error;
};

// One run of the program. `arguments` are those after the program name: exactly one is the
// database path, any other count means the default location. `input` is all of standard input: an
// empty text or a JSON array of excluded calendar option ids. `now` fixes the moment of the read.
[[nodiscard]] CommandResult run_command(const std::vector<std::string>& arguments,
                                        std::string_view input,
                                        std::optional<double> now = std::nullopt);

} // namespace agendafetch
