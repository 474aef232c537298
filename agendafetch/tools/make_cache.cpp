// Writes a generated cache (see generated_cache.h) to a file, for timing and profiling the program
// by hand: make_cache <items> <file> [many-zones].
#include "agendafetch/tests/generated_cache.h"

#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_cache <items> <file> [many-zones]\n";
        return 2;
    }
    using namespace agendafetch::testing;
    GeneratedCacheOptions options{.items = std::stoi(argv[1]),
                                  .now = static_cast<double>(std::time(nullptr))};
    if (argc > 3) {
        options.recurringEvery = 1;
        options.zones = many_zone_names();
    }
    const auto cache = generated_cache(options);
    std::filesystem::copy_file(cache->path(), argv[2],
                               std::filesystem::copy_options::overwrite_existing);
    return 0;
}
