// The decoder against the reference-encoder vectors: every valid stream decodes to the listed
// content, every malformed one is refused, and the output can be cut at any length.
#include "agendafetch/lzfse.h"
#include "lzfse_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace agendafetch {
namespace {

using test::LzfseVector;
using test::read_lzfse_fixture;
using test::sha256_hex;

TEST(LzfseVectors, ManifestMatchesTheFilesBesideIt) {
    const auto vectors = test::lzfse_manifest();
    ASSERT_GE(vectors.size(), 30u);
    for (const auto& v : vectors) {
        EXPECT_EQ(read_lzfse_fixture(v.name + ".lzfse").size(), v.compressed_bytes) << v.name;
        if (const auto plain = test::read_lzfse_plaintext(v.name)) {
            EXPECT_EQ(sha256_hex(*plain), v.sha256) << v.name;
        }
    }
}

class LzfseVectorTest : public ::testing::TestWithParam<LzfseVector> {};

TEST_P(LzfseVectorTest, DecodesOrIsRefusedAsListed) {
    const LzfseVector& v = GetParam();
    const std::string input = read_lzfse_fixture(v.name + ".lzfse");
    std::string output = "left over from before";
    const std::size_t length = lzfse_decode(input, output, kDecompressCapacity);
    const auto decompressed = decompress(input);
    if (v.ok) {
        ASSERT_TRUE(v.decoded_bytes.has_value());
        EXPECT_EQ(length, *v.decoded_bytes);
        EXPECT_EQ(output.size(), length);
        EXPECT_EQ(sha256_hex(output), v.sha256);
        ASSERT_TRUE(decompressed.has_value());
        EXPECT_EQ(*decompressed, output);
        return;
    }
    EXPECT_FALSE(decompressed.has_value());
    if (!v.decoded_bytes) {
        // Malformed: nothing comes out at all.
        EXPECT_EQ(length, 0u);
        EXPECT_TRUE(output.empty());
        return;
    }
    // A valid stream refused only for its length decodes fully when given more room.
    const std::size_t roomy = lzfse_decode(input, output, *v.decoded_bytes + 1);
    EXPECT_EQ(roomy, *v.decoded_bytes);
    EXPECT_EQ(output.size(), *v.decoded_bytes);
    EXPECT_EQ(sha256_hex(output), v.sha256);
}

std::string test_name(const ::testing::TestParamInfo<LzfseVector>& paramInfo) {
    std::string name = paramInfo.param.name;
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Manifest, LzfseVectorTest, ::testing::ValuesIn(test::lzfse_manifest()),
                         test_name);

TEST(LzfseVectors, StreamOfExactlyTheCapacityIsCutThere) {
    const std::string input = read_lzfse_fixture("text-8000000.lzfse");
    std::string output;
    EXPECT_EQ(lzfse_decode(input, output, kDecompressCapacity), kDecompressCapacity);
    EXPECT_EQ(output.size(), kDecompressCapacity);
}

// Cutting the output anywhere keeps exactly the first bytes of the content: inside stored, LZVN
// and entropy-coded blocks, inside literal runs and (overlapping) matches, at block boundaries.
TEST(LzfseVectors, OutputCutAtAnyCapacityIsAPrefix) {
    for (const char* name :
         {"mixed-kinds-a", "ical-200k", "periods-120k", "run-256k", "far-repeat-260k",
          "text-100-repeat", "random-64k-stored", "lzvn-nop-handmade"}) {
        SCOPED_TRACE(name);
        const std::string input = read_lzfse_fixture(std::string(name) + ".lzfse");
        const auto plain = test::read_lzfse_plaintext(name);
        ASSERT_TRUE(plain.has_value());
        std::vector<std::size_t> capacities = {
            1, 2, 3, 7, 8, 9, 16, 17, 100, plain->size() - 1, plain->size()};
        for (std::size_t c = 5; c < plain->size(); c += plain->size() / 97 + 1) {
            capacities.push_back(c);
        }
        std::string output;
        for (std::size_t capacity : capacities) {
            if (capacity > plain->size()) {
                continue;
            }
            ASSERT_EQ(lzfse_decode(input, output, capacity), capacity) << capacity;
            ASSERT_EQ(output, plain->substr(0, capacity)) << capacity;
        }
        EXPECT_EQ(lzfse_decode(input, output, plain->size() + 1), plain->size());
        EXPECT_EQ(output, *plain);
    }
}

TEST(LzfseVectors, NoCapacityDecodesNothing) {
    std::string output;
    EXPECT_EQ(lzfse_decode(read_lzfse_fixture("stored-7.lzfse"), output, 0), 0u);
    EXPECT_TRUE(output.empty());
}

// The output grows with the data: a small item does not cost a buffer of the full capacity.
TEST(LzfseVectors, SmallStreamKeepsASmallBuffer) {
    std::string output;
    ASSERT_EQ(lzfse_decode(read_lzfse_fixture("ical-10k.lzfse"), output, kDecompressCapacity),
              10'062u);
    EXPECT_LT(output.capacity(), 64u * 1024);
}

TEST(LzfseVectors, BytesAfterTheEndOfStreamAreIgnored) {
    std::string output;
    EXPECT_EQ(lzfse_decode(read_lzfse_fixture("stored-7.lzfse") + "bvx2 and more", output, 100),
              7u);
    EXPECT_EQ(output, *test::read_lzfse_plaintext("stored-7"));
}

TEST(LzfseDecompress, PassesCalendarTextThroughAndDecodesTheRest) {
    const std::string ical = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n";
    struct Case {
        std::string raw;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {ical, ical},
        {"BEGIN:VCALENDAR", "BEGIN:VCALENDAR"},
        // Only the exact text marks plain calendar data; anything else must be LZFSE.
        {"BEGIN:VCALENDA", std::nullopt},
        {"begin:vcalendar\r\n", std::nullopt},
        {" BEGIN:VCALENDAR\r\n", std::nullopt},
        {"", std::nullopt},
        {read_lzfse_fixture("ical-2k.lzfse"), read_lzfse_fixture("ical-2k.txt")},
        {read_lzfse_fixture("empty.lzfse"), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decompress(c.raw), c.expected) << c.raw.substr(0, 20);
    }
}

} // namespace
} // namespace agendafetch
