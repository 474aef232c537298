/*
 * Decodes a stream of LZFSE blocks into one growing output and passes calendar text that is not
 * compressed straight through. lzfse_decode() reads the magic at the current position, lets the
 * matching block decoder append to the shared Output, and moves on by the byte count that decoder
 * reports. It stops at the end marker, when the output is full, or when a block is refused.
 */
#include "agendafetch/lzfse.h"

#include "agendafetch/lzfse_fse_block.h"
#include "agendafetch/lzfse_lzvn_block.h"
#include "agendafetch/lzfse_output.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace agendafetch {

namespace {

using lzfse_internal::BlockStatus;
using lzfse_internal::load_le32;
using lzfse_internal::Output;

// Every block starts with one of these magics, little-endian.
constexpr std::uint32_t kEndOfStream = 0x24787662; // "bvx$"
constexpr std::uint32_t kStored = 0x2d787662;      // "bvx-"
constexpr std::uint32_t kLzvn = 0x6e787662;        // "bvxn"
constexpr std::uint32_t kFseV1 = 0x31787662;       // "bvx1"
constexpr std::uint32_t kFseV2 = 0x32787662;       // "bvx2"

constexpr std::size_t kStoredHeaderSize = 8;
constexpr std::size_t kLzvnHeaderSize = 12;

BlockStatus decode_stored(const std::uint8_t* block, std::size_t available, Output& out,
                          std::size_t& consumed) {
    if (available < kStoredHeaderSize) {
        return BlockStatus::refused;
    }
    const std::uint32_t size = load_le32(block + 4);
    // The header check above comes first, so the subtraction cannot wrap; comparing this way also
    // avoids a sum of header and size.
    if (size > available - kStoredHeaderSize) {
        return BlockStatus::refused;
    }
    const std::size_t start = out.length();
    // The limit falls short of start + size when the capacity cuts the block, so the copy below
    // goes by the limit and not by the declared size.
    const std::size_t limit = out.open_block(size);
    std::memcpy(out.base() + start, block + kStoredHeaderSize, limit - start);
    out.set_length(limit);
    consumed = kStoredHeaderSize + size;
    return out.cut_by_capacity() ? BlockStatus::full : BlockStatus::done;
}

BlockStatus decode_lzvn(const std::uint8_t* block, std::size_t available, Output& out,
                        std::size_t& consumed) {
    if (available < kLzvnHeaderSize) {
        return BlockStatus::refused;
    }
    const std::uint32_t raw_size = load_le32(block + 4);
    const std::uint32_t payload_size = load_le32(block + 8);
    if (payload_size > available - kLzvnHeaderSize) {
        return BlockStatus::refused;
    }
    // Covers the declared payload whatever the decoder makes of it, so the next block is looked
    // for right behind that payload.
    consumed = kLzvnHeaderSize + payload_size;
    const std::uint8_t* payload = block + kLzvnHeaderSize;
    return lzfse_internal::decode_lzvn_block(payload, payload + payload_size, raw_size, out);
}

} // namespace

std::size_t lzfse_decode(std::string_view input, std::string& output, std::size_t capacity) {
    output.clear();
    Output out(output, capacity);
    const auto* p = reinterpret_cast<const std::uint8_t*>(input.data());
    const std::uint8_t* const end = p + input.size();
    // Table and literal space for entropy-coded blocks, made on the first such block; left
    // uninitialised because every block fills what it reads.
    std::unique_ptr<lzfse_internal::FseBlockDecoder> fse;
    while (capacity != 0) {
        const auto available = static_cast<std::size_t>(end - p);
        // Too few bytes for a magic means the stream broke off without its end marker, which
        // counts as refused.
        if (available < 4) {
            break;
        }
        std::size_t consumed = 0;
        BlockStatus status = BlockStatus::refused;
        switch (load_le32(p)) {
        case kEndOfStream:
            return out.finish(false);
        case kStored:
            status = decode_stored(p, available, out, consumed);
            break;
        case kLzvn:
            status = decode_lzvn(p, available, out, consumed);
            break;
        case kFseV1:
        case kFseV2:
            // Later entropy-coded blocks reuse the same decoder, which rebuilds its tables for
            // each block.
            if (!fse) {
                fse = std::make_unique_for_overwrite<lzfse_internal::FseBlockDecoder>();
            }
            status = fse->decode(p, end, out, consumed);
            break;
        default:
            break;
        }
        if (status == BlockStatus::refused) {
            break;
        }
        // Once the output is full, nothing after it could be kept.
        if (status == BlockStatus::full || out.length() == capacity) {
            return out.finish(false);
        }
        p += consumed;
    }
    // Reached for input that breaks off, an unknown magic or a refused block, so output from
    // earlier blocks does not make a broken stream count as decoded.
    return out.finish(true);
}

std::optional<std::string> decompress(std::string_view raw) {
    // The match must be at the very first byte: text with a line break ahead of it goes to the
    // decoder, has no known magic there and gives nullopt.
    if (raw.starts_with("BEGIN:VCALENDAR")) {
        return std::string(raw);
    }
    std::string text;
    const std::size_t length = lzfse_decode(raw, text, kDecompressCapacity);
    if (length == 0 || length == kDecompressCapacity) {
        return std::nullopt;
    }
    return text;
}

} // namespace agendafetch
