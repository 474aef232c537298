// Any bytes as a calendar record or item: decoding ends in a value or an ArchiveFailure, never a
// crash, a hang or unbounded memory.
#include "agendafetch/keyed_archive.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)agendafetch::archive(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const agendafetch::ArchiveFailure&) {
    }
    return 0;
}
