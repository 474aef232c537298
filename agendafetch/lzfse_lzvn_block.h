#pragma once

#include "agendafetch/lzfse_output.h"

#include <cstddef>
#include <cstdint>

namespace agendafetch::lzfse_internal {

// Decodes the byte-oriented LZVN payload of a "bvxn" block, which must end with its end-of-stream
// opcode exactly at `payload_end` and produce exactly `declared` bytes.
[[nodiscard]] BlockStatus decode_lzvn_block(const std::uint8_t* payload,
                                            const std::uint8_t* payload_end, std::uint32_t declared,
                                            Output& out);

} // namespace agendafetch::lzfse_internal
