/*
 * Decodes the entropy-coded LZFSE blocks, "bvx1" with a plain header and "bvx2" with a packed one.
 * Both headers are read into one Header, whose sizes, states and counts are checked before the
 * decoding tables are built from its frequencies. All literals are then decoded into a buffer of
 * their own, and the match stream that follows them in the payload says how to weave them with
 * copies of earlier output. Both streams are read from their last byte backwards, and running past
 * their start is checked once per stream.
 */
#include "agendafetch/lzfse_fse_block.h"

#include "agendafetch/lzfse_bit_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace agendafetch::lzfse_internal {

namespace {

constexpr std::uint32_t kMagicV1 = 0x31787662; // "bvx1"

// State counts must be powers of two: the checks below take their trailing zeros as the width of a
// state, and for_each_state() relies on their leading zeros.
constexpr unsigned kLiteralStates = 1024;
constexpr unsigned kLStates = 64;
constexpr unsigned kMStates = 64;
constexpr unsigned kDStates = 256;
constexpr unsigned kLSymbols = 20;
constexpr unsigned kMSymbols = 20;
constexpr unsigned kDSymbols = 64;
constexpr unsigned kLiteralSymbols = 256;
constexpr unsigned kFreqCount = kLSymbols + kMSymbols + kDSymbols + kLiteralSymbols;

// The largest count the packed header's 20-bit field can hold; decode() applies it to the plain
// header's 32-bit count as well.
constexpr std::uint32_t kMaxMatches = (1u << 20) - 1;
// The frequencies start at byte 50 and take 2 * 360 bytes, ending at 770; the last two bytes of
// the header are not read.
constexpr std::size_t kV1HeaderSize = 772;
constexpr std::size_t kV2FixedSize = 32;

// Lengths and distances are a symbol plus extra bits; these are the symbols' extra-bit counts and
// base values. Lengths 0..15 have a symbol each, then come wider and wider buckets.
constexpr std::array<std::uint8_t, kLSymbols> kLExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
constexpr std::array<std::uint8_t, kMSymbols> kMExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
// Distances: four symbols per extra-bit count, 0 to 15 bits.
constexpr std::array<std::uint8_t, kDSymbols> kDExtraBits = [] {
    std::array<std::uint8_t, kDSymbols> bits{};
    for (unsigned i = 0; i < kDSymbols; ++i) {
        bits[i] = static_cast<std::uint8_t>(i / 4);
    }
    return bits;
}();

// Each bucket starts where the previous one ends.
template <std::size_t N>
constexpr std::array<std::uint32_t, N> bases(const std::array<std::uint8_t, N>& extra_bits) {
    std::array<std::uint32_t, N> base{};
    for (std::size_t i = 1; i < N; ++i) {
        base[i] = base[i - 1] + (std::uint32_t{1} << extra_bits[i - 1]);
    }
    return base;
}
// The last four literal-length symbols cover 16..19, 20..27, 28..59 and 60..315; the last four
// match-length symbols cover 16..23, 24..55, 56..311 and 312..2359.
constexpr auto kLBase = bases(kLExtraBits);
constexpr auto kMBase = bases(kMExtraBits);
constexpr auto kDBase = bases(kDExtraBits);
constexpr std::uint32_t kMaxMatchLength = kMBase[kMSymbols - 1] + (1u << kMExtraBits.back()) - 1;
static_assert(kLBase.back() + (1u << kLExtraBits.back()) - 1 == 315);
static_assert(kMaxMatchLength == 2359);
static_assert(kDBase.back() + (1u << kDExtraBits.back()) - 1 == 262'139);

// One refill (at least 56 bits) must cover a whole group of codes: four literals, or one match's
// three values, each its state bits plus extra bits.
constexpr unsigned kRefillBits = 56;
// Four literals need at most 4 * 10 = 40 bits. A match needs at most 6 + 8 for its literal length,
// 6 + 11 for its match length and 8 + 15 for its distance, 54 in all. A larger table or bucket
// must still fit, or pull() would run out of bits between refills.
static_assert(4 * std::countr_zero(kLiteralStates) <= kRefillBits);
static_assert(std::countr_zero(kLStates) + kLExtraBits.back() + std::countr_zero(kMStates) +
                  kMExtraBits.back() + std::countr_zero(kDStates) + kDExtraBits.back() <=
              kRefillBits);

} // namespace

// The common form of both headers. Parsing only fills it in; ranges that matter to the tables and
// the output are checked afterwards in decode().
struct FseBlockDecoder::Header {
    std::size_t header_size = 0;
    std::uint32_t n_raw = 0;
    std::uint32_t n_literals = 0;
    std::uint32_t n_matches = 0;
    std::uint32_t n_literal_payload = 0;
    std::uint32_t n_lmd_payload = 0;
    // Minus the number of unused high bits in the last byte of each stream, as
    // BackwardBitReader::init() takes it. The plain header can hold any 32-bit value here, and
    // init() refuses those outside -7..0.
    int literal_bits = 0;
    int lmd_bits = 0;
    std::array<std::uint16_t, 4> literal_state{};
    std::uint16_t l_state = 0;
    std::uint16_t m_state = 0;
    std::uint16_t d_state = 0;
    // Frequencies of the L, M, D and literal symbols, in that order.
    std::array<std::uint16_t, kFreqCount> freq{};
};

namespace {

using Header = FseBlockDecoder::Header;

std::uint16_t load_le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool parse_v1(const std::uint8_t* p, std::size_t available, Header& h) {
    if (available < kV1HeaderSize) {
        return false;
    }
    h.header_size = kV1HeaderSize;
    h.n_raw = load_le32(p + 4);
    const std::uint32_t n_payload = load_le32(p + 8);
    h.n_literals = load_le32(p + 12);
    h.n_matches = load_le32(p + 16);
    h.n_literal_payload = load_le32(p + 20);
    h.n_lmd_payload = load_le32(p + 24);
    h.literal_bits = static_cast<std::int32_t>(load_le32(p + 28));
    for (unsigned i = 0; i < 4; ++i) {
        h.literal_state[i] = load_le16(p + 32 + std::size_t{2} * i);
    }
    h.lmd_bits = static_cast<std::int32_t>(load_le32(p + 40));
    h.l_state = load_le16(p + 44);
    h.m_state = load_le16(p + 46);
    h.d_state = load_le16(p + 48);
    for (unsigned i = 0; i < kFreqCount; ++i) {
        h.freq[i] = load_le16(p + 50 + std::size_t{2} * i);
    }
    // Added in 64 bits, so two large sizes cannot wrap round to match the declared total.
    return std::uint64_t{n_payload} == std::uint64_t{h.n_literal_payload} + h.n_lmd_payload;
}

// The packed tables use a prefix code read from the low bits up: 2 bits for 0 and 1, 3 bits for 2
// and 3, 5 bits for 4..7, 8 bits for 8..23 and 14 bits for 24..1047.
bool decode_v2_freqs(const std::uint8_t* p, const std::uint8_t* end, Header& h) {
    static constexpr std::uint8_t kCodeBits[32] = {2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14,
                                                   2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14};
    static constexpr std::uint8_t kShortValue[32] = {0, 2, 1, 4, 0, 3, 1, 0, 0, 2, 1,
                                                     5, 0, 3, 1, 0, 0, 2, 1, 6, 0, 3,
                                                     1, 0, 0, 2, 1, 7, 0, 3, 1, 0};
    std::uint32_t accum = 0;
    unsigned nbits = 0;
    for (unsigned i = 0; i < kFreqCount; ++i) {
        // Afterwards at least 25 bits are held unless the input has ended. The longest code takes
        // 14, so a code that does not fit below means that the header broke off.
        while (p < end && nbits + 8 <= 32) {
            accum |= std::uint32_t{*p++} << nbits;
            nbits += 8;
        }
        const unsigned code = accum & 31;
        const unsigned length = kCodeBits[code];
        if (length > nbits) {
            return false;
        }
        std::uint32_t value = kShortValue[code];
        if (length == 8) {
            value = 8 + ((accum >> 4) & 0xf);
        } else if (length == 14) {
            value = 24 + ((accum >> 4) & 0x3ff);
        }
        h.freq[i] = static_cast<std::uint16_t>(value);
        accum >>= length;
        nbits -= length;
    }
    // The tables fill the header exactly, up to the padding of the last byte.
    return nbits < 8 && p == end;
}

bool parse_v2(const std::uint8_t* p, std::size_t available, Header& h) {
    if (available < kV2FixedSize) {
        return false;
    }
    h.n_raw = load_le32(p + 4);
    const std::uint64_t f0 = load_le64(p + 8);
    const std::uint64_t f1 = load_le64(p + 16);
    const std::uint64_t f2 = load_le64(p + 24);
    // The mask is made in 64 bits, so a width of 32, used for the header size, works too.
    const auto field = [](std::uint64_t word, unsigned offset, unsigned width) {
        return static_cast<std::uint32_t>((word >> offset) & ((std::uint64_t{1} << width) - 1));
    };
    h.n_literals = field(f0, 0, 20);
    h.n_literal_payload = field(f0, 20, 20);
    h.n_matches = field(f0, 40, 20);
    // The stored 0..7 becomes -7..0: a stored 5 gives -2, two unused bits.
    h.literal_bits = static_cast<int>(field(f0, 60, 3)) - 7;
    for (unsigned i = 0; i < 4; ++i) {
        h.literal_state[i] = static_cast<std::uint16_t>(field(f1, 10 * i, 10));
    }
    h.n_lmd_payload = field(f1, 40, 20);
    h.lmd_bits = static_cast<int>(field(f1, 60, 3)) - 7;
    h.header_size = field(f2, 0, 32);
    h.l_state = static_cast<std::uint16_t>(field(f2, 32, 10));
    h.m_state = static_cast<std::uint16_t>(field(f2, 42, 10));
    h.d_state = static_cast<std::uint16_t>(field(f2, 52, 10));
    // Checked before the end pointer is formed from it. A size below the fixed part would put the
    // end of the tables before their start.
    if (h.header_size < kV2FixedSize || h.header_size > available) {
        return false;
    }
    return decode_v2_freqs(p + kV2FixedSize, p + h.header_size, h);
}

// A symbol of frequency f owns f consecutive states. Reading k or k-1 more bits from one of them
// gives the next state; together the f states spread over all `States` next states. An encoder's
// frequencies fill the table exactly; only a table the block never reads (no literals, or no
// matches) may fall short.
template <unsigned States, typename Emit>
bool for_each_state(const std::uint16_t* freq, unsigned symbols, bool used, Emit emit) {
    constexpr int kStatesClz = std::countl_zero(States);
    unsigned total = 0;
    for (unsigned symbol = 0; symbol < symbols; ++symbol) {
        const unsigned f = freq[symbol];
        if (f == 0) {
            continue;
        }
        total += f;
        // Tested before the symbol's states are emitted, because the callers write each one
        // through a bare pointer into a table of exactly this many entries.
        if (total > States) {
            return false;
        }
        const int k = std::countl_zero(f) - kStatesClz;
        // When f equals the table size, k is 0 and j0 equals f, so the branch with k - 1 is not
        // reached.
        const unsigned j0 = ((2 * States) >> k) - f;
        for (unsigned j = 0; j < f; ++j) {
            if (j < j0) {
                emit(symbol, static_cast<unsigned>(k), ((f + j) << k) - States);
            } else {
                emit(symbol, static_cast<unsigned>(k - 1), (j - j0) << (k - 1));
            }
        }
    }
    // A table that falls short keeps stale or uninitialised entries at its end. That is acceptable
    // only because decode_literals() and decode_matches() read no table when their count is zero.
    return total == States || !used;
}

// Each entry joins the state's bits and the symbol's extra bits into one total, so that
// decode_value() gets both with a single pull.
template <unsigned States, std::size_t Symbols>
bool build_value_table(const std::uint16_t* freq, const std::array<std::uint8_t, Symbols>& extra,
                       const std::array<std::uint32_t, Symbols>& base, bool used,
                       std::array<FseBlockDecoder::ValueEntry, States>& table) {
    auto* t = table.data();
    return for_each_state<States>(
        freq, Symbols, used, [&](unsigned symbol, unsigned k, unsigned delta) {
            *t++ = {static_cast<std::uint8_t>(k + extra[symbol]), extra[symbol],
                    static_cast<std::uint16_t>(delta), base[symbol]};
        });
}

// An entry holds the bit count in its low byte, the symbol in the next and the base of the next
// state above them. That base plus the bits pulled stays below the table size, so a checked first
// state keeps later lookups in range.
[[gnu::always_inline]] inline std::uint8_t
decode_literal(std::uint32_t& state, const std::uint32_t* table, BackwardBitReader& in) {
    const std::uint32_t e = table[state];
    state = (e >> 16) + static_cast<std::uint32_t>(in.pull(e & 0xff));
    return static_cast<std::uint8_t>(e >> 8);
}

// The state's bits come first in the stream and so lie above the extra bits. For the
// literal-length symbol with base 16 and 2 extra bits, a 6-bit chunk of 101101 moves the state to
// delta + 11 and gives the value 16 + 1 = 17.
[[gnu::always_inline]] inline std::uint32_t decode_value(std::uint32_t& state,
                                                         const FseBlockDecoder::ValueEntry* table,
                                                         BackwardBitReader& in) {
    const FseBlockDecoder::ValueEntry e = table[state];
    const auto chunk = static_cast<std::uint32_t>(in.pull(e.total_bits));
    state = e.delta + (chunk >> e.value_bits);
    return e.base + (chunk & ((1u << e.value_bits) - 1));
}

} // namespace

// Must run before either stream is decoded. The four frequency tables lie back to back in one
// array, so the pointers follow the order in which the header stores them.
bool FseBlockDecoder::build_tables(const Header& h) {
    const std::uint16_t* l_freq = h.freq.data();
    const std::uint16_t* m_freq = l_freq + kLSymbols;
    const std::uint16_t* d_freq = m_freq + kMSymbols;
    const std::uint16_t* literal_freq = d_freq + kDSymbols;
    auto* t = m_literal_table.data();
    const bool literals_ok =
        for_each_state<kLiteralStates>(literal_freq, kLiteralSymbols, h.n_literals != 0,
                                       [&](unsigned symbol, unsigned k, unsigned delta) {
                                           *t++ = k | (symbol << 8) | (delta << 16);
                                       });
    const bool matches = h.n_matches != 0;
    return literals_ok &&
           build_value_table<kLStates>(l_freq, kLExtraBits, kLBase, matches, m_l_table) &&
           build_value_table<kMStates>(m_freq, kMExtraBits, kMBase, matches, m_m_table) &&
           build_value_table<kDStates>(d_freq, kDExtraBits, kDBase, matches, m_d_table);
}

bool FseBlockDecoder::decode_literals(const Header& h, const std::uint8_t* payload) {
    if (h.n_literals == 0) {
        return true;
    }
    BackwardBitReader in;
    if (!in.init(payload, payload + h.n_literal_payload, h.literal_bits)) {
        return false;
    }
    std::uint32_t s0 = h.literal_state[0];
    std::uint32_t s1 = h.literal_state[1];
    std::uint32_t s2 = h.literal_state[2];
    std::uint32_t s3 = h.literal_state[3];
    const std::uint32_t* table = m_literal_table.data();
    std::uint8_t* lit = m_literals.data();
    // The encoder pads the literals to a multiple of four, one for each interleaved state.
    const std::size_t n = (std::size_t{h.n_literals} + 3) & ~std::size_t{3};
    // The four states take turns in a fixed order, so these calls cannot be swapped. Five literals
    // are decoded as eight; decode() overwrites the surplus with zeros.
    for (std::size_t i = 0; i < n; i += 4) {
        in.refill();
        lit[i] = decode_literal(s0, table, in);
        lit[i + 1] = decode_literal(s1, table, in);
        lit[i + 2] = decode_literal(s2, table, in);
        lit[i + 3] = decode_literal(s3, table, in);
    }
    // Zeros stand in for bits past the stream's start, so the loop needs no test of its own, but
    // its literals count only if this one passes.
    return !in.overrun();
}

BlockStatus FseBlockDecoder::decode_matches(const Header& h, const std::uint8_t* payload,
                                            Output& out) {
    const std::size_t start = out.length();
    // Less than start + n_raw when the capacity cuts the block.
    const std::size_t limit = out.open_block(h.n_raw);
    std::uint8_t* const base = out.base();
    std::uint8_t* dst = base + start;
    std::uint8_t* const dst_limit = base + limit;
    const std::uint8_t* lit = m_literals.data();
    const std::uint8_t* const lit_end = lit + h.n_literals;

    if (h.n_matches != 0) {
        BackwardBitReader in;
        const std::uint8_t* lmd = payload + h.n_literal_payload;
        if (!in.init(lmd, lmd + h.n_lmd_payload, h.lmd_bits)) {
            return BlockStatus::refused;
        }
        std::uint32_t l_state = h.l_state;
        std::uint32_t m_state = h.m_state;
        std::uint32_t d_state = h.d_state;
        // Starts at zero, so a first match that asks for the previous distance is refused unless
        // its length is zero.
        std::size_t d_prev = 0;
        for (std::uint32_t i = 0; i < h.n_matches; ++i) {
            in.refill();
            // Literal length, match length and distance are pulled in stream order from one shared
            // reader; reordering these lines would give each the wrong bits.
            const std::size_t literal_count = decode_value(l_state, m_l_table.data(), in);
            const std::size_t match_length = decode_value(m_state, m_m_table.data(), in);
            std::size_t distance = decode_value(d_state, m_d_table.data(), in);
            // Distance 0 repeats the previous match's distance.
            distance = distance != 0 ? distance : d_prev;
            d_prev = distance;
            // Checked before anything is copied. The distance may reach back through earlier
            // blocks to the first output byte and may include this match's own literals: after 10
            // bytes of output and with 3 literals, 13 is accepted and 14 refused.
            if (literal_count > static_cast<std::size_t>(lit_end - lit) ||
                distance > static_cast<std::size_t>(dst - base) + literal_count ||
                (distance == 0 && match_length != 0)) {
                return BlockStatus::refused;
            }
            if (literal_count + match_length > static_cast<std::size_t>(dst_limit - dst))
                [[unlikely]] {
                // This return skips the overrun check after the loop, so the check is made here as
                // well.
                return in.overrun() ? BlockStatus::refused
                                    : out.cut(dst, lit, literal_count, distance);
            }
            copy_chunks(dst, lit, literal_count);
            // Moved on before the match is copied, because the match counts its distance from the
            // end of these literals and may start inside them.
            dst += literal_count;
            lit += literal_count;
            copy_match(dst, distance, match_length);
            dst += match_length;
        }
        if (in.overrun()) {
            return BlockStatus::refused;
        }
    }
    // A block must produce exactly what it declared; one cut by the capacity ended above.
    if (dst != dst_limit || out.cut_by_capacity()) {
        return BlockStatus::refused;
    }
    // Set last, so the length does not take in the bytes of a block refused above.
    out.set_length(limit);
    return BlockStatus::done;
}

// The caller must have at least four bytes at the block, since the magic is read before any size
// is checked. The steps run from cheap header checks to table building, then literals, then
// matches, each relying on the one before.
BlockStatus FseBlockDecoder::decode(const std::uint8_t* block, const std::uint8_t* end, Output& out,
                                    std::size_t& consumed) {
    Header h;
    const auto available = static_cast<std::size_t>(end - block);
    const bool parsed = load_le32(block) == kMagicV1 ? parse_v1(block, available, h)
                                                     : parse_v2(block, available, h);
    // The literal count is limited here because decode_literals() fills its fixed buffer without
    // checking.
    if (!parsed || h.n_literals > kMaxLiterals) {
        return BlockStatus::refused;
    }
    // Summed in 64 bits so that large sizes cannot wrap. Once it fits the input, both streams do,
    // as they lie one after the other behind the header.
    const std::uint64_t block_size =
        std::uint64_t{h.header_size} + h.n_literal_payload + h.n_lmd_payload;
    if (block_size > available) {
        return BlockStatus::refused;
    }
    // The header fields are wider than the tables need: a packed literal-length state has 10 bits
    // and can say 1023, while its table has 64 entries.
    const bool states_ok = std::all_of(h.literal_state.begin(), h.literal_state.end(),
                                       [](std::uint16_t s) { return s < kLiteralStates; }) &&
                           h.l_state < kLStates && h.m_state < kMStates && h.d_state < kDStates;
    // Every match writes at most its literals and the longest match: a block declaring more than
    // that lies, and is refused before any room is made for it. An encoder's match writes at least
    // one byte, and the packed header counts matches in 20 bits; more matches than that would only
    // keep the decoder spinning on empty ones.
    const std::uint64_t most =
        std::uint64_t{h.n_literals} + std::uint64_t{h.n_matches} * kMaxMatchLength;
    if (!states_ok || h.n_raw > most || h.n_matches > h.n_raw || h.n_matches > kMaxMatches ||
        !build_tables(h)) {
        return BlockStatus::refused;
    }
    const std::uint8_t* payload = block + h.header_size;
    if (!decode_literals(h, payload)) {
        return BlockStatus::refused;
    }
    // The slack after the literals is read by chunked copies, never used.
    std::memset(m_literals.data() + h.n_literals, 0, 16);
    consumed = static_cast<std::size_t>(block_size);
    return decode_matches(h, payload, out);
}

} // namespace agendafetch::lzfse_internal
