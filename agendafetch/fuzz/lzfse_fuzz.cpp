// Any bytes: the decoder must not crash, and what it returns must hang together.
#include "agendafetch/lzfse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // A smaller capacity than the cache reader's keeps each run quick; cutting works the same.
    constexpr std::size_t kCapacity = 1 << 20;
    std::string output;
    const std::size_t length = agendafetch::lzfse_decode(input, output, kCapacity);
    if (length != output.size() || length > kCapacity) {
        std::abort();
    }
    if (length > 1) {
        // Decoding the same stream into less room gives exactly the first part.
        std::string cut;
        const std::size_t half = length / 2;
        if (agendafetch::lzfse_decode(input, cut, half) != half ||
            std::string_view(output).substr(0, half) != cut) {
            std::abort();
        }
    }
    // Below both capacities the cache reader's entry point agrees with the decoder.
    const auto text = agendafetch::decompress(input);
    if (!input.starts_with("BEGIN:VCALENDAR") && length < kCapacity &&
        (length == 0 ? text.has_value() : text != output)) {
        std::abort();
    }
    return 0;
}
