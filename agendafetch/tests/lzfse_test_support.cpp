/*
 * Loads compression test vectors from a folder fixed at build time and supplies the digest that
 * decoded content is compared by. The manifest and the stored plaintexts both come through one
 * binary file reader, so a file that cannot be opened ends in an exception rather than an empty
 * string. The plaintext lookup alone treats absence as an ordinary answer, because it tests for
 * existence before reading.
 */
#include "lzfse_test_support.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace agendafetch::test {

void PrintTo(const LzfseVector& vector, std::ostream* os) {
    *os << vector.name;
}

std::filesystem::path lzfse_fixtures_dir() {
    return LZFSE_FIXTURES_DIR;
}

std::string read_lzfse_fixture(const std::string& file_name) {
    const auto path = lzfse_fixtures_dir() / file_name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::optional<std::string> read_lzfse_plaintext(const std::string& name) {
    // When both files exist the .txt one wins and the .bin one is not looked at.
    for (const char* extension : {".txt", ".bin"}) {
        if (std::filesystem::exists(lzfse_fixtures_dir() / (name + extension))) {
            return read_lzfse_fixture(name + extension);
        }
    }
    return std::nullopt;
}

std::vector<LzfseVector> lzfse_manifest() {
    std::istringstream lines(read_lzfse_fixture("MANIFEST.tsv"));
    std::string line;
    std::getline(lines, line); // header
    std::vector<LzfseVector> vectors;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> cells;
        std::istringstream row(line);
        // std::getline yields no cell after a final tab, so a six-column row with an empty last
        // column gives five cells and is refused below.
        for (std::string cell; std::getline(row, cell, '\t');) {
            cells.push_back(cell);
        }
        if (cells.size() != 6) {
            throw std::runtime_error("malformed manifest row: " + line);
        }
        LzfseVector v;
        v.name = cells[0];
        v.compressed_bytes = std::stoul(cells[1]);
        // Left unset rather than zero, so a stream that decodes to nothing (0) stays distinct from
        // one with no listed length.
        if (cells[2] != "-") {
            v.decoded_bytes = std::stoul(cells[2]);
        }
        v.sha256 = cells[3] == "-" ? "" : cells[3];
        v.block_kinds = cells[4];
        v.ok = cells[5] == "ok";
        vectors.push_back(std::move(v));
    }
    return vectors;
}

std::string sha256_hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // The high half goes first: byte 0x1d gives '1' from 0x1d >> 4, then 'd' from 0x1d & 15.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

} // namespace agendafetch::test
