#pragma once

#include "agendafetch/lzfse_output.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace agendafetch::lzfse_internal {

// Decodes the entropy-coded blocks ("bvx1" with plain frequency tables, "bvx2" with packed ones).
// Holds the decoding tables and the block's literals; one instance serves all blocks of a stream.
class FseBlockDecoder {
public:
    static constexpr std::size_t kMaxLiterals = 40'000;

    // One state of a length or distance table: the state bits and extra value bits are pulled in
    // one go, the state bits above the value bits.
    struct ValueEntry {
        std::uint8_t total_bits;
        std::uint8_t value_bits;
        std::uint16_t delta;
        std::uint32_t base;
    };

    // A parsed block header, in the same form for both versions.
    struct Header;

    // Decodes the block starting at `block` (its magic) and ending no later than `end`. On done or
    // full, `consumed` is the size of the block.
    [[nodiscard]] BlockStatus decode(const std::uint8_t* block, const std::uint8_t* end,
                                     Output& out, std::size_t& consumed);

private:
    [[nodiscard]] bool build_tables(const Header& header);
    [[nodiscard]] bool decode_literals(const Header& header, const std::uint8_t* payload);
    [[nodiscard]] BlockStatus decode_matches(const Header& header, const std::uint8_t* payload,
                                             Output& out);

    std::array<std::uint32_t, 1024> m_literal_table;
    std::array<ValueEntry, 64> m_l_table;
    std::array<ValueEntry, 64> m_m_table;
    std::array<ValueEntry, 256> m_d_table;
    // Literals are decoded four at a time and copied in 16-byte chunks: room for both overshoots.
    std::array<std::uint8_t, kMaxLiterals + 16> m_literals;
};

} // namespace agendafetch::lzfse_internal
