/*
 * Carries out one run, from arguments and standard input to a status with a snapshot or a failure
 * word. The overload with a sink does the work: it parses the exclusions, fills a ReadRequest,
 * reads the cache and writes the snapshot, turning exceptions into status 1. The other overload
 * hands it a sink that appends to a string.
 */
#include "agendafetch/command.h"

#include "agendafetch/cache_reader.h"
#include "agendafetch/failure.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <unordered_set>

namespace agendafetch {

namespace {

// Enough to crowd any machine this runs on; a larger count is more likely a typing slip.
constexpr unsigned kHelperThreadOverrideLimit = 64;

std::unordered_set<std::string> excluded_calendars(std::string_view input) {
    std::unordered_set<std::string> excluded;
    if (input.empty()) {
        return excluded;
    }
    // With exceptions switched off, malformed JSON gives a discarded value, which is no array and
    // so fails the check below.
    const nlohmann::json list = nlohmann::json::parse(input, nullptr, false);
    if (!list.is_array()) {
        throw ReadError(Failure::readFailed);
    }
    // Entries that are not strings are passed over, so ["a", 5] excludes only "a".
    for (const nlohmann::json& id : list) {
        if (id.is_string()) {
            excluded.insert(id.get<std::string>());
        }
    }
    return excluded;
}

} // namespace

std::optional<unsigned> helper_threads_from(const char* variable) {
    if (variable == nullptr) {
        return std::nullopt;
    }
    const std::string_view text(variable);
    unsigned count = 0;
    // Parsing stops at the first character that is no digit, so "8x" leaves end short of the text
    // and is refused, as are "-1" and "65", while "0" is accepted.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        count > kHelperThreadOverrideLimit) {
        return std::nullopt;
    }
    return count;
}

CommandResult run_command(const std::vector<std::string>& arguments, std::string_view input,
                          const OutputSink& output, std::optional<double> now,
                          std::optional<unsigned> helperThreads) {
    try {
        ReadRequest request;
        request.excluded = excluded_calendars(input);
        if (arguments.size() == 1) {
            request.databasePath = arguments.front();
        }
        request.now = now;
        request.helperThreads = helperThreads;
        write_snapshot(read(request), output);
        return {};
    } catch (const ReadError& error) {
        return {1, {}, std::string(failure_word(error.failure())) + "\n"};
    } catch (const std::exception&) {
        return {1, {}, std::string(failure_word(Failure::readFailed)) + "\n"};
    }
}

CommandResult run_command(const std::vector<std::string>& arguments, std::string_view input,
                          std::optional<double> now, std::optional<unsigned> helperThreads) {
    std::string snapshot;
    CommandResult result = run_command(
        arguments, input, [&snapshot](std::string_view piece) { snapshot += piece; }, now,
        helperThreads);
    // A failed run may already have fed the sink some pieces; they are dropped so that output
    // stays empty.
    if (result.status == 0) {
        result.output = std::move(snapshot);
    }
    return result;
}

} // namespace agendafetch
