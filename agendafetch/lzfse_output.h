#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace agendafetch::lzfse_internal {

enum class BlockStatus {
    done,    // the block decoded completely
    full,    // the output reached the caller's capacity inside the block
    refused, // the block is malformed
};

// The format is little-endian throughout; so are the machines this is built for.
static_assert(std::endian::native == std::endian::little);

inline std::uint32_t load_le32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint64_t load_le64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Copies `n` bytes in 16-byte chunks; source and destination each need 15 readable/writable bytes
// beyond `n`.
inline void copy_chunks(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 16) {
        std::memcpy(dst + i, src + i, 16);
    }
}

// Repeats the `distance` bytes before `dst` for `n` bytes (distance >= 1, all of them already
// written). Writes up to 15 bytes beyond `n`.
inline void copy_match(std::uint8_t* dst, std::size_t distance, std::size_t n) {
    if (distance >= 16) {
        copy_chunks(dst, dst - distance, n);
        return;
    }
    if (distance >= 8) {
        for (std::size_t i = 0; i < n; i += 8) {
            std::memcpy(dst + i, dst + i - distance, 8);
        }
        return;
    }
    // A short period: lay down the first whole multiple of the period that spans 8 bytes one byte
    // at a time, then copy 8 bytes at a time from exactly that many bytes back, which repeats it.
    static constexpr std::uint8_t kStep[8] = {0, 8, 8, 9, 8, 10, 12, 14};
    const std::size_t step = kStep[distance];
    const std::size_t head = std::min(n, step);
    const std::uint8_t* src = dst - distance;
    for (std::size_t i = 0; i < head; ++i) {
        dst[i] = src[i];
    }
    for (std::size_t i = step; i < n; i += 8) {
        std::memcpy(dst + i, dst + i - step, 8);
    }
}

// The exact form for the last copy before the output is cut: nothing is written past `n`.
inline void copy_match_exact(std::uint8_t* dst, std::size_t distance, std::size_t n) {
    const std::uint8_t* src = dst - distance;
    for (std::size_t i = 0; i < n; ++i) {
        dst[i] = src[i];
    }
}

// The decoded stream, shared by all blocks: matches in one block may reach into earlier ones.
//
// A block first opens a window of the size it declares (cut at the capacity). The string then holds
// kSlack bytes beyond the window so that copies may move whole 16-byte chunks and overshoot; the
// overshoot is overwritten by the next copy or cut off when the stream ends.
class Output {
public:
    static constexpr std::size_t kSlack = 32;

    Output(std::string& storage, std::size_t capacity) : m_storage(storage), m_capacity(capacity) {}

    [[nodiscard]] std::size_t length() const { return m_length; }

    // Makes room for a block that declares `declared` bytes. Returns the end of the room: the
    // declared end, or the capacity when that comes first.
    std::size_t open_block(std::uint64_t declared) {
        const std::size_t room = m_capacity - m_length;
        m_block_end = declared <= room ? m_length + static_cast<std::size_t>(declared) : m_capacity;
        m_cut_by_capacity = declared > room;
        const std::size_t needed = m_block_end + kSlack;
        if (m_storage.size() < needed) {
            // Geometric growth keeps many-block streams linear; never beyond the capacity.
            const std::size_t doubled = std::min(m_storage.size() * 2, m_capacity + kSlack);
            m_storage.resize(std::max(needed, doubled));
        }
        return m_block_end;
    }

    [[nodiscard]] std::uint8_t* base() { return reinterpret_cast<std::uint8_t*>(m_storage.data()); }

    // Whether the room of the open block ends at the caller's capacity rather than at the end the
    // block declared.
    [[nodiscard]] bool cut_by_capacity() const { return m_cut_by_capacity; }

    // For `literal_count` literals and a match of `distance` that do not fit the room left at
    // `dst`: when the room ends at the capacity, keeps what fits and the output is full; otherwise
    // the block produces more than it declared.
    BlockStatus cut(std::uint8_t* dst, const std::uint8_t* literals, std::size_t literal_count,
                    std::size_t distance) {
        if (!m_cut_by_capacity) {
            return BlockStatus::refused;
        }
        const auto room = static_cast<std::size_t>(base() + m_block_end - dst);
        const std::size_t literals_kept = std::min(literal_count, room);
        std::memcpy(dst, literals, literals_kept);
        copy_match_exact(dst + literals_kept, distance, room - literals_kept);
        m_length = m_block_end;
        return BlockStatus::full;
    }

    void set_length(std::size_t length) { m_length = length; }

    // Drops the slack and anything a refused stream left behind.
    std::size_t finish(bool refused) {
        if (refused) {
            m_length = 0;
        }
        m_storage.resize(m_length);
        return m_length;
    }

private:
    std::string& m_storage;
    std::size_t m_capacity;
    std::size_t m_length = 0;
    std::size_t m_block_end = 0;
    bool m_cut_by_capacity = false;
};

} // namespace agendafetch::lzfse_internal
