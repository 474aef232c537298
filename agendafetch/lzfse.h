#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace agendafetch {

// Largest decompressed calendar item, exclusive: a result of exactly this size may have been cut.
inline constexpr std::size_t kDecompressCapacity = 8'000'000;

// Decodes an LZFSE stream into `output` (replaced), writing at most `capacity` bytes; output grows
// with the data, never allocating `capacity` up front. Returns the decoded length: 0 when the
// stream is refused; `capacity` when the output was cut there.
[[nodiscard]] std::size_t lzfse_decode(std::string_view input, std::string& output,
                                       std::size_t capacity);

// Raw calendar data as stored: bytes beginning with "BEGIN:VCALENDAR" pass through unchanged;
// anything else is LZFSE-decoded with kDecompressCapacity, and a result of 0 bytes or of the full
// capacity gives nullopt.
[[nodiscard]] std::optional<std::string> decompress(std::string_view raw);

} // namespace agendafetch
