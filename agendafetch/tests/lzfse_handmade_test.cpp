// Blocks built by hand, one field at a time: each malformed field must be refused on its own, and
// the well-formed neighbours decode to what they spell.
#include "agendafetch/lzfse.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace agendafetch {
namespace {

std::string le(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return out;
}

const std::string kEnd = "bvx$";

std::optional<std::string> decode(const std::string& stream) {
    std::string output;
    if (lzfse_decode(stream, output, kDecompressCapacity) == 0) {
        return std::nullopt;
    }
    return output;
}

// ---------------------------------------------------------------------------------------------
// Entropy-coded blocks. The tables below give every L, M and D state a single symbol, so those
// values take no bits; the literal table splits its states between 'A' and 'B', one bit each, and
// zero bits lead from any state to state 0 ('A'). Starting the four literal states at
// 512, 0, 0, 512 spells "BAAB"; then one match of 4 literals, length 5, distance 3 gives
// "BAAB" + "AABAA".

constexpr int kLFreq = 0, kMFreq = 20, kDFreq = 40, kLiteralFreq = 104;

struct FseBlock {
    std::uint32_t n_raw = 9;
    std::uint32_t n_literals = 4;
    std::uint32_t n_matches = 1;
    int literal_bits = 0;
    int lmd_bits = 0;
    std::array<std::uint16_t, 4> literal_state = {512, 0, 0, 512};
    std::uint16_t l_state = 0;
    std::uint16_t m_state = 0;
    std::uint16_t d_state = 0;
    std::array<std::uint16_t, 360> freq{};
    std::string literal_payload = std::string(8, '\0');
    std::string lmd_payload;
    std::optional<std::uint32_t> n_payload;   // bvx1 only: when it disagrees with the parts
    std::optional<std::uint32_t> header_size; // bvx2 only: when it disagrees with the tables

    FseBlock() {
        freq[kLFreq + 4] = 64;  // L = 4
        freq[kMFreq + 5] = 64;  // M = 5
        freq[kDFreq + 3] = 256; // D = 3
        freq[kLiteralFreq + 'A'] = 512;
        freq[kLiteralFreq + 'B'] = 512;
    }
    std::uint32_t payload_size() const {
        return static_cast<std::uint32_t>(literal_payload.size() + lmd_payload.size());
    }
};

std::string v1_block(const FseBlock& b) {
    std::string out = "bvx1" + le(b.n_raw, 4) + le(b.n_payload.value_or(b.payload_size()), 4) +
                      le(b.n_literals, 4) + le(b.n_matches, 4) + le(b.literal_payload.size(), 4) +
                      le(b.lmd_payload.size(), 4) +
                      le(static_cast<std::uint32_t>(b.literal_bits), 4);
    for (auto s : b.literal_state) {
        out += le(s, 2);
    }
    out += le(static_cast<std::uint32_t>(b.lmd_bits), 4) + le(b.l_state, 2) + le(b.m_state, 2) +
           le(b.d_state, 2);
    for (auto f : b.freq) {
        out += le(f, 2);
    }
    out += le(0, 2);
    return out + b.literal_payload + b.lmd_payload;
}

// The packed tables' prefix code, written from the low bits up.
std::string pack_freqs(const std::array<std::uint16_t, 360>& freq) {
    std::string out;
    std::uint64_t accum = 0;
    int nbits = 0;
    const auto put = [&](std::uint32_t code, int length) {
        accum |= std::uint64_t{code} << nbits;
        nbits += length;
        while (nbits >= 8) {
            out += static_cast<char>(accum & 0xff);
            accum >>= 8;
            nbits -= 8;
        }
    };
    for (std::uint32_t f : freq) {
        static constexpr std::uint32_t kFiveBitCodes[4] = {3, 11, 19, 27};
        if (f <= 1) {
            put(f == 0 ? 0 : 2, 2);
        } else if (f <= 3) {
            put(f == 2 ? 1 : 5, 3);
        } else if (f <= 7) {
            put(kFiveBitCodes[f - 4], 5);
        } else if (f <= 23) {
            put(7 | ((f - 8) << 4), 8);
        } else {
            put(15 | ((f - 24) << 4), 14);
        }
    }
    if (nbits > 0) {
        out += static_cast<char>(accum & 0xff);
    }
    return out;
}

std::string v2_block(const FseBlock& b, const std::string& after_tables = "") {
    const std::string tables = pack_freqs(b.freq) + after_tables;
    const std::uint64_t header_size = b.header_size.value_or(32 + tables.size());
    const auto bits = [](int final_bits) {
        return std::uint64_t(final_bits) + 7;
    };
    const std::uint64_t f0 = b.n_literals | (std::uint64_t{b.literal_payload.size()} << 20) |
                             (std::uint64_t{b.n_matches} << 40) | (bits(b.literal_bits) << 60);
    const std::uint64_t f1 = b.literal_state[0] | (std::uint64_t{b.literal_state[1]} << 10) |
                             (std::uint64_t{b.literal_state[2]} << 20) |
                             (std::uint64_t{b.literal_state[3]} << 30) |
                             (std::uint64_t{b.lmd_payload.size()} << 40) | (bits(b.lmd_bits) << 60);
    const std::uint64_t f2 = header_size | (std::uint64_t{b.l_state} << 32) |
                             (std::uint64_t{b.m_state} << 42) | (std::uint64_t{b.d_state} << 52);
    return "bvx2" + le(b.n_raw, 4) + le(f0, 8) + le(f1, 8) + le(f2, 8) + tables +
           b.literal_payload + b.lmd_payload;
}

struct FseCase {
    const char* what;
    std::function<void(FseBlock&)> change;
    std::optional<std::string> expected; // nullopt: refused
};

const FseCase kFseCases[] = {
    {"as built", [](FseBlock&) {}, "BAABAABAA"},
    {"match reaching before the start",
     [](FseBlock& b) {
         b.freq[kLFreq + 4] = 0;
         b.freq[kLFreq + 2] = 64; // L = 2: only 2 bytes precede a distance of 3
     },
     std::nullopt},
    {"distance 0 with no earlier distance",
     [](FseBlock& b) {
         b.freq[kDFreq + 3] = 0;
         b.freq[kDFreq + 0] = 256;
     },
     std::nullopt},
    {"more literals used than decoded",
     [](FseBlock& b) {
         b.freq[kLFreq + 4] = 0;
         b.freq[kLFreq + 5] = 64;
     },
     std::nullopt},
    {"L state outside its table", [](FseBlock& b) { b.l_state = 64; }, std::nullopt},
    {"M state outside its table", [](FseBlock& b) { b.m_state = 64; }, std::nullopt},
    {"D state outside its table", [](FseBlock& b) { b.d_state = 256; }, std::nullopt},
    {"literal frequencies summing past the state count",
     [](FseBlock& b) { b.freq[kLiteralFreq + 'C'] = 1; }, std::nullopt},
    {"L frequencies summing past the state count", [](FseBlock& b) { b.freq[kLFreq] = 1; },
     std::nullopt},
    {"D frequencies summing past the state count", [](FseBlock& b) { b.freq[kDFreq + 3] = 257; },
     std::nullopt},
    {"tables summing below the state count", [](FseBlock& b) { b.freq[kLiteralFreq + 'B'] = 0; },
     std::nullopt},
    {"declared size beyond the output", [](FseBlock& b) { b.n_raw = 10; }, std::nullopt},
    {"declared size short of the output", [](FseBlock& b) { b.n_raw = 8; }, std::nullopt},
    {"as many literals as a block may hold",
     [](FseBlock& b) {
         b.n_literals = 40'000;
         b.literal_payload = std::string(40'000 / 8 + 8, '\0');
     },
     "BAABAABAA"},
    {"more literals than a block may hold",
     [](FseBlock& b) {
         b.n_literals = 40'004;
         b.literal_payload = std::string(40'004 / 8 + 8, '\0');
     },
     std::nullopt},
    {"literal stream shorter than its codes", [](FseBlock& b) { b.literal_payload.clear(); },
     std::nullopt},
    {"unused high bits of the last byte set",
     [](FseBlock& b) {
         b.literal_bits = -4;
         b.literal_payload = std::string(7, '\0') + '\xf0';
     },
     std::nullopt},
    {"last byte with 4 bits in use",
     [](FseBlock& b) {
         b.literal_bits = -4;
         b.literal_payload = std::string(1, '\0');
     },
     "BAABAABAA"},
    {"LMD payload with bytes it does not use",
     [](FseBlock& b) { b.lmd_payload = std::string(3, '\0'); }, "BAABAABAA"},
};

TEST(LzfseHandmade, EntropyCodedBlockFieldsVersion1) {
    for (const FseCase& c : kFseCases) {
        FseBlock block;
        c.change(block);
        EXPECT_EQ(decode(v1_block(block) + kEnd), c.expected) << c.what;
    }
}

TEST(LzfseHandmade, EntropyCodedBlockFieldsVersion2) {
    for (const FseCase& c : kFseCases) {
        FseBlock block;
        c.change(block);
        if (block.n_literals > 0xfffff) {
            continue; // the packed header has no room for it
        }
        EXPECT_EQ(decode(v2_block(block) + kEnd), c.expected) << c.what;
    }
}

TEST(LzfseHandmade, FieldsOnlyThePlainHeaderCanGetWrong) {
    const auto refused = [](const std::function<void(FseBlock&)>& change) {
        FseBlock block;
        change(block);
        return !decode(v1_block(block) + kEnd).has_value();
    };
    EXPECT_TRUE(refused([](FseBlock& b) { b.literal_state[2] = 1024; }));
    EXPECT_TRUE(refused([](FseBlock& b) { b.literal_bits = 1; }));
    EXPECT_TRUE(refused([](FseBlock& b) { b.lmd_bits = -8; }));
    EXPECT_TRUE(refused([](FseBlock& b) { b.n_payload = b.payload_size() + 1; }));
    EXPECT_TRUE(refused([](FseBlock& b) { b.freq[kMFreq + 5] = 65535; }));
    EXPECT_TRUE(refused([](FseBlock& b) { b.n_matches = 0xffffffff; }));
}

// Matches that write nothing (L, M and D all 0, in no bits) could only keep the decoder spinning:
// a block may not have more matches than bytes, nor more than a packed header can count.
TEST(LzfseHandmade, MatchesThatWriteNothingAreBounded) {
    FseBlock block;
    block.freq = {};
    block.freq[kLFreq] = 64;
    block.freq[kMFreq] = 64;
    block.freq[kDFreq] = 256;
    block.freq[kLiteralFreq + 'A'] = 1024;
    const std::string before = "bvx-" + le(1, 4) + "x";
    block.n_raw = 0;
    block.n_matches = 0;
    EXPECT_EQ(decode(before + v1_block(block) + kEnd), "x");
    block.n_matches = 1;
    EXPECT_EQ(decode(before + v1_block(block) + kEnd), std::nullopt);
    block.n_raw = 0xffffffff;
    block.n_matches = 0xffffffff;
    EXPECT_EQ(decode(before + v1_block(block) + kEnd), std::nullopt);
}

TEST(LzfseHandmade, PackedHeaderSizeMustFitItsTables) {
    FseBlock block;
    EXPECT_EQ(decode(v2_block(block) + kEnd), "BAABAABAA");
    EXPECT_EQ(decode(v2_block(block, "junk") + kEnd), std::nullopt);
    const std::size_t tables = pack_freqs(block.freq).size();
    for (std::uint32_t size : {0u, 31u, 32u, static_cast<std::uint32_t>(32 + tables - 1)}) {
        block.header_size = size;
        EXPECT_EQ(decode(v2_block(block) + kEnd), std::nullopt) << size;
    }
    block.header_size = 0xffffffff;
    EXPECT_EQ(decode(v2_block(block) + kEnd), std::nullopt);
}

TEST(LzfseHandmade, PayloadLongerThanTheInputIsRefused) {
    FseBlock block;
    const std::string stream = v1_block(block);
    // Claim 100 more LMD payload bytes than the stream holds (its end block included).
    std::string lying = stream;
    lying.replace(24, 4, le(100, 4));
    lying.replace(8, 4, le(block.payload_size() + 100, 4));
    EXPECT_EQ(decode(lying + kEnd), std::nullopt);
}

// A later block's match reaches into the output of an earlier one, with a distance that carries
// an extra bit, and a block may hold no literals at all.
TEST(LzfseHandmade, MatchesReachIntoEarlierBlocks) {
    FseBlock second;
    second.n_raw = 5;
    second.n_literals = 0;
    second.literal_payload.clear();
    second.freq = {};
    second.freq[kLFreq + 0] = 64;  // L = 0
    second.freq[kMFreq + 5] = 64;  // M = 5
    second.freq[kDFreq + 6] = 256; // D = 8 + one extra bit
    second.lmd_payload = std::string(8, '\0');
    EXPECT_EQ(decode(v1_block(FseBlock{}) + v2_block(second) + kEnd), "BAABAABAAAABAA");
    second.lmd_payload = std::string(7, '\0') + '\x01';
    second.lmd_bits = -7; // the one bit in use is the extra bit: distance 9
    EXPECT_EQ(decode(v1_block(FseBlock{}) + v2_block(second) + kEnd), "BAABAABAABAABA");
}

// ---------------------------------------------------------------------------------------------
// LZVN blocks: byte opcodes, ending with 06 and 7 bytes of padding.

std::string lzvn(const std::string& payload, std::uint32_t declared) {
    return "bvxn" + le(declared, 4) + le(payload.size(), 4) + payload + kEnd;
}

const std::string kEos = std::string(1, '\x06') + std::string(7, '\0');

// Bytes written as numbers and characters, so opcodes and their text read apart.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out += static_cast<char>(v);
    }
    return out;
}

TEST(LzfseHandmade, LzvnOpcodes) {
    struct Case {
        const char* what;
        std::string payload;
        std::optional<std::string> expected;
        std::uint32_t declared = 0; // when refused: what it would produce before the fault
    };
    const Case cases[] = {
        {"small literal, small distance", bytes({0xe3, 'a', 'b', 'c', 0x00, 0x03}) + kEos,
         "abcabc"},
        {"small distance with literals, overlapping", bytes({0x88, 0x02, 'x', 'y'}) + kEos,
         "xyxyxy"},
        {"every other opcode",
         bytes({0xe0, 0x04}) + "0123456789abcdefghij" + // large literal: 20 bytes
             bytes({0xa8, 0x52, 0x00, 'X'}) +           // medium distance: 1 literal, 5 at 20
             bytes({0x46, 'Y'}) +                       // previous distance: 1 literal, 3
             bytes({0x0e, 0xf2, 0x16}) +                // nop, small match of 2, nop
             bytes({0xf0, 0x00}) +                      // large match: 16
             bytes({0x07, 0x01, 0x00}) + kEos,          // large distance: 3 at 1
         "0123456789abcdefghijX12345Y789abcdefghijX12345Y7777"},
        {"undefined opcode", bytes({0xe1, 'a', 0xd0}) + kEos, std::nullopt, 1},
        {"undefined opcode below 0x40", bytes({0xe1, 'a', 0x1e}) + kEos, std::nullopt, 1},
        {"no end of stream", bytes({0xe3, 'a', 'b', 'c'}), std::nullopt, 3},
        {"bytes after the end of stream", bytes({0xe1, 'a'}) + kEos + bytes({0}), std::nullopt, 1},
        {"short end of stream", bytes({0xe1, 'a', 0x06, 0, 0}), std::nullopt, 1},
        {"literals past the payload", bytes({0xe5, 'a', 'b'}), std::nullopt, 5},
        {"distance 0", bytes({0xe1, 'a', 0x00, 0x00}) + kEos, std::nullopt, 4},
        {"previous distance before any", bytes({0xe1, 'a', 0xf3}) + kEos, std::nullopt, 4},
        {"distance beyond the output", bytes({0xe1, 'a', 0x00, 0x02}) + kEos, std::nullopt, 4},
        {"opcode cut short", bytes({0xe1, 'a', 0xa8, 0x52}), std::nullopt, 7},
    };
    for (const Case& c : cases) {
        const auto declared =
            c.expected ? static_cast<std::uint32_t>(c.expected->size()) : c.declared;
        EXPECT_EQ(decode(lzvn(c.payload, declared)), c.expected) << c.what;
    }
}

TEST(LzfseHandmade, LzvnDeclaredSizeMustMatch) {
    const std::string payload = bytes({0xe3, 'a', 'b', 'c', 0x00, 0x03}) + kEos;
    EXPECT_EQ(decode(lzvn(payload, 6)), "abcabc");
    EXPECT_EQ(decode(lzvn(payload, 5)), std::nullopt);
    EXPECT_EQ(decode(lzvn(payload, 7)), std::nullopt);
    // More than any payload of this size can describe: refused before any room is made.
    EXPECT_EQ(decode(lzvn(payload, 0xffffffff)), std::nullopt);
}

TEST(LzfseHandmade, StoredBlocks) {
    EXPECT_EQ(
        decode("bvx-" + le(3, 4) + "abc" + "bvx-" + le(0, 4) + "bvx-" + le(2, 4) + "de" + kEnd),
        "abcde");
    EXPECT_EQ(decode("bvx-" + le(4, 4) + "abc" + kEnd), std::nullopt);
    EXPECT_EQ(decode("bvx-" + le(0xffffffff, 4) + "abc" + kEnd), std::nullopt);
    EXPECT_EQ(decode("bvx-" + le(3, 4)), std::nullopt);
    EXPECT_EQ(decode("bvx-"), std::nullopt);
    EXPECT_EQ(decode("bvx"), std::nullopt);
}

} // namespace
} // namespace agendafetch
