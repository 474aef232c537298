// lzfse_cat FILE: writes the decoded contents of an LZFSE stream to standard output, or one line
// on standard error and exit status 1 when the cache reader would refuse it.
#include "agendafetch/lzfse.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lzfse_cat FILE\n";
        return 1;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::cerr << "lzfse_cat: cannot read " << argv[1] << '\n';
        return 1;
    }
    const std::string input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::string text;
    const std::size_t length =
        agendafetch::lzfse_decode(input, text, agendafetch::kDecompressCapacity);
    if (length == 0) {
        std::cerr << "lzfse_cat: " << argv[1] << ": not a valid LZFSE stream, or an empty one\n";
        return 1;
    }
    if (length == agendafetch::kDecompressCapacity) {
        std::cerr << "lzfse_cat: " << argv[1] << ": decodes to " << agendafetch::kDecompressCapacity
                  << " bytes or more, beyond what the cache reader accepts\n";
        return 1;
    }
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    return std::cout.flush() ? 0 : 1;
}
