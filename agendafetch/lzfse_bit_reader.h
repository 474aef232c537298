#pragma once

#include "agendafetch/lzfse_output.h"

#include <cstddef>
#include <cstdint>

namespace agendafetch::lzfse_internal {

// Reads an entropy-coded stream from its last byte towards its first. The encoder wrote its bits
// forwards, so the bits it wrote last come out first: each refill shifts whole bytes, taken from
// below the ones already read, into the low end of a 64-bit accumulator, and values are pulled
// from the high end of the valid bits.
//
// After a refill at least 56 bits are valid, enough for one group of decodes (four literals, or one
// literal length, match length and distance). Near the stream's first byte the accumulator is
// filled with zero bits that are not in the stream; consuming any of them marks the stream overrun,
// which callers check once per stream — the zeros keep every decoded state and value in range
// meanwhile.
class BackwardBitReader {
public:
    // `final_bits` (-7..0) is minus the number of unused high bits in the stream's last byte.
    [[nodiscard]] bool init(const std::uint8_t* begin, const std::uint8_t* end, int final_bits) {
        m_begin = begin;
        if (final_bits < -7 || final_bits > 0) {
            return false;
        }
        // With no unused bits only the last 7 bytes come in here: the accumulator never holds a
        // full 64 bits, which keeps every shift below the word size.
        const std::size_t wanted = final_bits == 0 ? 7 : 8;
        // A stream may be shorter than that, even empty when every value it codes takes no bits.
        const auto size = static_cast<std::size_t>(end - begin);
        const std::size_t nbytes = size < wanted ? size : wanted;
        m_ptr = end - nbytes;
        m_accum = 0;
        for (std::size_t i = nbytes; i-- > 0;) {
            m_accum = (m_accum << 8) | m_ptr[i];
        }
        // Missing bytes count as zeros below the ones read, as near the start in refill().
        m_phantom = static_cast<unsigned>(8 * (wanted - nbytes));
        m_accum = nbytes == 0 ? 0 : m_accum << m_phantom;
        m_count = final_bits == 0 ? 56 : static_cast<unsigned>(64 + final_bits);
        // The unused bits of the last byte are zero in a well-formed stream, and that byte exists.
        return (m_accum >> m_count) == 0 && !overrun();
    }

    // Tops the accumulator up to 56..63 valid bits.
    void refill() {
        const unsigned want = (63 - m_count) & ~7u;
        if (static_cast<std::size_t>(m_ptr - m_begin) >= 8) [[likely]] {
            // The 8 bytes just below the read position; the top want/8 of them come in. The double
            // shift yields 0 when want is 0.
            const std::uint64_t word = load_le64(m_ptr - 8);
            m_accum = (m_accum << want) | ((word >> 1) >> (63 - want));
            m_ptr -= want >> 3;
            m_count += want;
            return;
        }
        refill_near_start(want);
    }

    // The next `n` bits (n <= 32); the caller guarantees they are in the accumulator.
    std::uint64_t pull(unsigned n) {
        m_count -= n;
        return (m_accum >> m_count) & ((std::uint64_t{1} << n) - 1);
    }

    // Whether more bits were pulled than the stream holds.
    [[nodiscard]] bool overrun() const { return m_count < m_phantom; }

private:
    void refill_near_start(unsigned want) {
        const std::size_t wanted_bytes = want >> 3;
        const std::size_t left = static_cast<std::size_t>(m_ptr - m_begin);
        const std::size_t nbytes = wanted_bytes < left ? wanted_bytes : left;
        std::uint64_t incoming = 0;
        for (std::size_t i = 1; i <= nbytes; ++i) {
            incoming = (incoming << 8) | m_ptr[-static_cast<std::ptrdiff_t>(i)];
        }
        // What the stream no longer has comes in as zeros below the bytes it still had.
        const unsigned missing = want - static_cast<unsigned>(nbytes * 8);
        m_accum = (m_accum << want) | (incoming << missing);
        m_ptr -= nbytes;
        m_count += want;
        m_phantom += missing;
    }

    std::uint64_t m_accum = 0;
    unsigned m_count = 0;
    unsigned m_phantom = 0;
    const std::uint8_t* m_ptr = nullptr;
    const std::uint8_t* m_begin = nullptr;
};

} // namespace agendafetch::lzfse_internal
