// Damaged copies of the reference vectors: the decoder refuses them cleanly or decodes something,
// but never reads or writes outside its buffers (the sanitizer build checks that), never hangs and
// never reports more than it wrote.
#include "agendafetch/lzfse.h"
#include "lzfse_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace agendafetch {
namespace {

using test::read_lzfse_fixture;

// One of each block kind, and streams of several blocks.
constexpr const char* kSamples[] = {"stored-7",     "ical-2k",     "lzvn-nop-handmade",
                                    "ical-10k",     "v1-ical-10k", "mixed-kinds-a",
                                    "periods-120k", "run-256k"};

void expect_consistent(std::string_view input, std::size_t capacity) {
    std::string output;
    const std::size_t length = lzfse_decode(input, output, capacity);
    EXPECT_EQ(output.size(), length);
    EXPECT_LE(length, capacity);
}

TEST(LzfseCorruption, EveryTruncationIsRefused) {
    for (const char* name : kSamples) {
        SCOPED_TRACE(name);
        const std::string input = read_lzfse_fixture(std::string(name) + ".lzfse");
        std::string output;
        for (std::size_t size = 0; size < input.size(); ++size) {
            // Without its end-of-stream block, no prefix is a whole stream.
            ASSERT_EQ(
                lzfse_decode(std::string_view(input).substr(0, size), output, kDecompressCapacity),
                0u)
                << "cut at " << size;
            ASSERT_TRUE(output.empty());
        }
    }
}

TEST(LzfseCorruption, RandomBitFlipsNeverBreakTheDecoder) {
    std::mt19937 random(20240611);
    for (const char* name : kSamples) {
        SCOPED_TRACE(name);
        const std::string original = read_lzfse_fixture(std::string(name) + ".lzfse");
        std::uniform_int_distribution<std::size_t> byte(0, original.size() - 1);
        std::uniform_int_distribution<int> bit(0, 7);
        std::uniform_int_distribution<int> flips(1, 4);
        for (int trial = 0; trial < 1500; ++trial) {
            std::string input = original;
            for (int n = flips(random); n > 0; --n) {
                input[byte(random)] ^= static_cast<char>(1 << bit(random));
            }
            expect_consistent(input, kDecompressCapacity);
        }
    }
}

// Headers decide every size and bound, so each of their bits is flipped in turn.
TEST(LzfseCorruption, EveryHeaderBitFlipIsSurvived) {
    struct Header {
        const char* name;
        std::size_t size; // 0: the packed header's own size field
    };
    // bvx2 with its packed tables; bvx1 with its plain ones; bvxn; bvx-.
    for (const Header& h : {Header{"ical-10k", 0}, Header{"v1-ical-10k", 772},
                            Header{"ical-2k", 12}, Header{"stored-7", 8}}) {
        SCOPED_TRACE(h.name);
        const std::string original = read_lzfse_fixture(std::string(h.name) + ".lzfse");
        std::size_t size = h.size;
        if (size == 0) {
            for (int i = 3; i >= 0; --i) {
                size = size * 256 + static_cast<unsigned char>(original[24 + i]);
            }
        }
        ASSERT_LT(size, original.size());
        for (std::size_t i = 0; i < size * 8; ++i) {
            std::string input = original;
            input[i / 8] ^= static_cast<char>(1 << (i % 8));
            expect_consistent(input, kDecompressCapacity);
        }
    }
}

// A wrong magic or a wrong decoded size can never pass: the block kind is unknown, or the block
// produces a different number of bytes than it declares.
TEST(LzfseCorruption, FlippedMagicOrDeclaredSizeIsRefused) {
    for (const char* name : {"stored-7", "ical-2k", "ical-10k", "v1-ical-10k", "run-256k"}) {
        SCOPED_TRACE(name);
        const std::string original = read_lzfse_fixture(std::string(name) + ".lzfse");
        for (std::size_t i = 0; i < std::size_t{8} * 8; ++i) {
            std::string input = original;
            input[i / 8] ^= static_cast<char>(1 << (i % 8));
            std::string output;
            EXPECT_EQ(lzfse_decode(input, output, kDecompressCapacity), 0u) << "bit " << i;
        }
    }
}

TEST(LzfseCorruption, RandomBytesAfterEachMagicAreSurvived) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 255);
    for (const char* magic : {"bvx-", "bvxn", "bvx1", "bvx2", "bvx$"}) {
        for (int trial = 0; trial < 300; ++trial) {
            std::string input = magic;
            for (int i = 0; i < 900; ++i) {
                input += static_cast<char>(value(random));
            }
            expect_consistent(input, kDecompressCapacity);
        }
    }
}

} // namespace
} // namespace agendafetch
