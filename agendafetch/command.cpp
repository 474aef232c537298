#include "agendafetch/command.h"

#include "agendafetch/cache_reader.h"
#include "agendafetch/failure.h"

#include <nlohmann/json.hpp>

#include <unordered_set>

namespace agendafetch {

namespace {

std::unordered_set<std::string> excluded_calendars(std::string_view input) {
    std::unordered_set<std::string> excluded;
    if (input.empty()) {
        return excluded;
    }
    const nlohmann::json list = nlohmann::json::parse(input, nullptr, false);
    if (!list.is_array()) {
        throw ReadError(Failure::readFailed);
    }
    for (const nlohmann::json& id : list) {
        if (id.is_string()) {
            excluded.insert(id.get<std::string>());
        }
    }
    return excluded;
}

} // namespace

CommandResult run_command(const std::vector<std::string>& arguments, std::string_view input,
                          std::optional<double> now) {
    try {
        ReadRequest request;
        request.excluded = excluded_calendars(input);
        if (arguments.size() == 1) {
            request.databasePath = arguments.front();
        }
        request.now = now;
        const nlohmann::ordered_json snapshot = read(request);
        // ensure_ascii writes every non-ASCII character as \u escapes (surrogate pairs past the
        // Basic Multilingual Plane); the strict handler refuses text that is not UTF-8.
        return {
            0, snapshot.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::strict), {}};
    } catch (const ReadError& error) {
        return {1, {}, std::string(failure_word(error.failure())) + "\n"};
    } catch (const std::exception&) {
        return {1, {}, std::string(failure_word(Failure::readFailed)) + "\n"};
    }
}

} // namespace agendafetch
