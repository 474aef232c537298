/*
 * Turns an LZVN payload into bytes of the shared output, one opcode at a time. The first byte of
 * an opcode selects a kind from a 256-entry table, and the kind says how to unpack a literal
 * count, a match length and a distance. The literals are then copied from the payload and the
 * match from bytes already written. The output's length moves only when the end opcode is accepted
 * or the output is cut at its capacity, so a refused block leaves it as it was.
 */
#include "agendafetch/lzfse_lzvn_block.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace agendafetch::lzfse_internal {

namespace {

// Opcode kinds, named by what they carry: literal count L, match length M, distance D ("previous"
// reuses the last distance).
enum class Op : std::uint8_t {
    small_distance,    // LLMMMDDD DDDDDDDD
    medium_distance,   // 101LLMMM DDDDDDMM DDDDDDDD
    large_distance,    // LLMMM111 DDDDDDDD DDDDDDDD
    previous_distance, // LLMMM110
    small_match,       // 1111MMMM
    large_match,       // 11110000 MMMMMMMM
    small_literal,     // 1110LLLL
    large_literal,     // 11100000 LLLLLLLL
    nop,
    end_of_stream, // 00000110 followed by 7 bytes
    undefined,
};

// The ranges are tested from the top down because the low three bits mean a kind only below 0xd0
// and outside 0xa0 to 0xbf: 0xe7 is a literal run of 7, while 0xc7 is a large distance.
constexpr std::array<Op, 256> kOps = [] {
    std::array<Op, 256> ops{};
    for (unsigned op = 0; op < 256; ++op) {
        Op kind = Op::small_distance;
        if (op >= 0xf0) {
            kind = op == 0xf0 ? Op::large_match : Op::small_match;
        } else if (op >= 0xe0) {
            kind = op == 0xe0 ? Op::large_literal : Op::small_literal;
        } else if (op >= 0xd0) {
            kind = Op::undefined;
        } else if (op >= 0xa0 && op < 0xc0) {
            kind = Op::medium_distance;
        } else if ((op & 7) == 7) {
            kind = Op::large_distance;
        } else if ((op & 7) == 6) {
            // Without literals the previous distance is spelled as a small match; those codes
            // carry the stream's end, padding, or nothing.
            if (op >= 0x40) {
                kind = Op::previous_distance;
            } else if (op == 0x06) {
                kind = Op::end_of_stream;
            } else if (op == 0x0e || op == 0x16) {
                kind = Op::nop;
            } else {
                kind = Op::undefined;
            }
        }
        ops[op] = kind;
    }
    return ops;
}();

constexpr std::size_t kEndOfStreamSize = 8;
// The most output one payload byte can describe: a two-byte large match copies 271 bytes.
constexpr std::uint64_t kMaxExpansion = 136;

} // namespace

BlockStatus decode_lzvn_block(const std::uint8_t* src, const std::uint8_t* const src_end,
                              std::uint32_t declared, Output& out) {
    // Checked before the output grows, so a tiny payload cannot demand a huge buffer: 10 bytes may
    // declare at most 1360.
    if (declared > static_cast<std::uint64_t>(src_end - src) * kMaxExpansion) {
        return BlockStatus::refused;
    }
    const std::size_t start = out.length();
    const std::size_t limit = out.open_block(declared);
    // Taken after open_block, which may resize the string and move its bytes.
    std::uint8_t* const base = out.base();
    std::uint8_t* dst = base + start;
    std::uint8_t* const dst_limit = base + limit;
    // Zero means no distance has been seen yet; a match that relies on it is refused below.
    std::size_t d_prev = 0;
    for (;;) {
        if (src == src_end) {
            return BlockStatus::refused;
        }
        const unsigned op = *src;
        const auto available = static_cast<std::size_t>(src_end - src);
        std::size_t size = 1;
        std::size_t literals = 0;
        std::size_t match = 0;
        std::size_t distance = d_prev;
        switch (kOps[op]) {
        case Op::small_distance:
            size = 2;
            if (available < size) {
                return BlockStatus::refused;
            }
            // Bytes 0x49 0x05 give 1 literal, a match of 1 + 3 = 4 and distance 256 + 5 = 261.
            literals = op >> 6;
            match = ((op >> 3) & 7) + 3;
            distance = ((op & 7u) << 8) | src[1];
            break;
        case Op::medium_distance:
            size = 3;
            if (available < size) {
                return BlockStatus::refused;
            }
            literals = (op >> 3) & 3;
            // The length is split over two bytes: 0xa9 0x0a 0x01 gives 1 literal, a match of (4 |
            // 2) + 3 = 9 and distance 2 + 64 = 66.
            match = (((op & 7u) << 2) | (src[1] & 3u)) + 3;
            distance = (src[1] >> 2) | (std::size_t{src[2]} << 6);
            break;
        case Op::large_distance:
            size = 3;
            if (available < size) {
                return BlockStatus::refused;
            }
            literals = op >> 6;
            match = ((op >> 3) & 7) + 3;
            distance = src[1] | (std::size_t{src[2]} << 8);
            break;
        case Op::previous_distance:
            literals = op >> 6;
            match = ((op >> 3) & 7) + 3;
            break;
        case Op::small_match:
            // No 3 is added here: 0xf5 repeats exactly 5 bytes at the previous distance.
            match = op & 15;
            break;
        case Op::large_match:
            size = 2;
            if (available < size) {
                return BlockStatus::refused;
            }
            match = std::size_t{src[1]} + 16;
            break;
        case Op::small_literal:
            literals = op & 15;
            break;
        case Op::large_literal:
            size = 2;
            if (available < size) {
                return BlockStatus::refused;
            }
            literals = std::size_t{src[1]} + 16;
            break;
        case Op::nop:
            ++src;
            continue;
        case Op::end_of_stream:
            // The block ends with this opcode and its padding, having produced what it declared.
            if (available != kEndOfStreamSize || dst != dst_limit || out.cut_by_capacity()) {
                return BlockStatus::refused;
            }
            out.set_length(limit);
            return BlockStatus::done;
        case Op::undefined:
            return BlockStatus::refused;
        }
        // Cannot wrap, as each case has made sure that its opcode fits.
        if (available - size < literals) {
            return BlockStatus::refused;
        }
        src += size;
        // The match may start inside this opcode's own literals: with 5 bytes written and 2
        // literals, distance 7 is the furthest allowed.
        if (match != 0 &&
            (distance == 0 || distance > static_cast<std::size_t>(dst - base) + literals)) {
            return BlockStatus::refused;
        }
        if (literals + match > static_cast<std::size_t>(dst_limit - dst)) {
            return out.cut(dst, src, literals, distance);
        }
        std::memcpy(dst, src, literals);
        dst += literals;
        src += literals;
        // May write past the match into the slack; a zero length writes nothing, even at distance
        // 0.
        copy_match(dst, distance, match);
        dst += match;
        d_prev = distance;
    }
}

} // namespace agendafetch::lzfse_internal
