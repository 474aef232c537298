#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace agendafetch::test {

// One row of the vectors' MANIFEST.tsv.
struct LzfseVector {
    std::string name;
    std::size_t compressed_bytes = 0;
    std::optional<std::size_t> decoded_bytes; // absent for malformed streams
    std::string sha256;                       // of the decoded content, empty for malformed streams
    std::string block_kinds;
    bool ok = false; // must decode; otherwise must be refused under the 8,000,000-byte rule
};

// Test names show the vector's name rather than its bytes.
void PrintTo(const LzfseVector& vector, std::ostream* os);

[[nodiscard]] std::filesystem::path lzfse_fixtures_dir();
[[nodiscard]] std::vector<LzfseVector> lzfse_manifest();
// The bytes of a file in the fixtures folder; throws when it cannot be read.
[[nodiscard]] std::string read_lzfse_fixture(const std::string& file_name);
// The decoded content stored beside NAME.lzfse (NAME.txt or NAME.bin), when there is one.
[[nodiscard]] std::optional<std::string> read_lzfse_plaintext(const std::string& name);
[[nodiscard]] std::string sha256_hex(std::string_view bytes);

} // namespace agendafetch::test
