// Writes a generated cache (see generated_cache.h) to a file, for timing and profiling the program
// by hand: make_cache <items> <file> [many-zones | rich].
#include "agendafetch/tests/generated_cache.h"

#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_cache <items> <file> [many-zones | rich]\n";
        return 2;
    }
    using namespace agendafetch::testing;
    GeneratedCacheOptions options{.items = std::stoi(argv[1]),
                                  .now = static_cast<double>(std::time(nullptr))};
    const std::string shape = argc > 3 ? argv[3] : "";
    if (shape == "rich") {
        options.richSeries = true;
    } else if (!shape.empty()) {
        options.recurringEvery = 1;
        options.zones = many_zone_names();
    }
    const auto cache = generated_cache(options);
    std::filesystem::copy_file(cache->path(), argv[2],
                               std::filesystem::copy_options::overwrite_existing);
    return 0;
}
